// The wireless LAN API the library calls, served by the shared service model, with every call
// logged and open to fault injection.
#include <cstring>

#include "sim/native/call_log.h"
#include "sim/native/clock.h"
#include "sim/native/faults.h"
#include "sim/native/kernel_state.h"
#include "sim/native/wlan.h"

namespace sim {

namespace {

std::uint64_t Now()
{
    return NowMs();
}

// The one instance behind the API functions, the accessors and the reset, so a scenario loaded
// here is what the next API call sees. It takes its time from Now.
wlansim::WlanService service(Now);

// A null GUID becomes "(null)", so a call can be logged before the service has judged the pointer.
std::string TextOf(const GUID *guid)
{
    return guid != nullptr ? GuidText(*guid) : std::string("(null)");
}

// The flag is true when the caller passed null, which is what the API asks of its reserved
// parameters.
void NoteReserved(Call &call, PVOID reserved)
{
    call.nullArgument = reserved == nullptr;
}

} // namespace

void LoadWlanScenario(Scenario scenario)
{
    service.Load(std::move(scenario));
}

wlansim::WlanService &WlanService()
{
    return service;
}

Accounting WlanAccount()
{
    return service.Account();
}

namespace detail {

// Loading a default-built Scenario replaces whatever was loaded before, so nothing is carried over
// from an earlier setup.
void ResetWlanService()
{
    service.Load(Scenario{});
}

} // namespace detail

} // namespace sim

using sim::detail::LoggedCall;
using sim::Op;

// The arguments enter the log entry before the fault check, so an injected failure still shows
// what was asked. The service is not reached in that case, and both output pointers keep what they
// held.
extern "C" DWORD WINAPI WlanOpenHandle(DWORD dwClientVersion, PVOID pReserved, PDWORD pdwNegotiatedVersion,
                                       PHANDLE phClientHandle)
{
    LoggedCall call{Op::WlanOpenHandle};
    sim::NoteReserved(call, pReserved);
    call.code = dwClientVersion;
    if (sim::detail::ShouldFail())
        return call.result = sim::InjectedWlanFailure;
    call.result = sim::service.Open(dwClientVersion, pReserved, pdwNegotiatedVersion, phClientHandle);
    // The handle is read back only on success: after a failure phClientHandle may be null or its
    // target unset.
    if (call.result == ERROR_SUCCESS)
        call.handle = reinterpret_cast<std::uintptr_t>(*phClientHandle);
    return call.result;
}

// ShouldFail is not consulted here, so closing neither fails by injection nor counts as a place
// where a fault could strike.
extern "C" DWORD WINAPI WlanCloseHandle(HANDLE hClientHandle, PVOID pReserved)
{
    LoggedCall call{Op::WlanCloseHandle};
    sim::NoteReserved(call, pReserved);
    call.handle = reinterpret_cast<std::uintptr_t>(hClientHandle);
    return call.result = sim::service.Close(hClientHandle, pReserved);
}

// An injected failure returns without touching ppInterfaceList, so the caller has no list to free.
extern "C" DWORD WINAPI WlanEnumInterfaces(HANDLE hClientHandle, PVOID pReserved,
                                           PWLAN_INTERFACE_INFO_LIST *ppInterfaceList)
{
    LoggedCall call{Op::WlanEnumInterfaces};
    sim::NoteReserved(call, pReserved);
    call.handle = reinterpret_cast<std::uintptr_t>(hClientHandle);
    if (sim::detail::ShouldFail())
        return call.result = sim::InjectedWlanFailure;
    return call.result = sim::service.Enum(hClientHandle, ppInterfaceList);
}

// The call has no reserved parameter, so null is noted in its place. The `handle` field carries
// the address being freed. With no status to return, there is nothing for fault injection to
// change.
extern "C" VOID WINAPI WlanFreeMemory(PVOID pMemory)
{
    LoggedCall call{Op::WlanFreeMemory};
    sim::NoteReserved(call, nullptr);
    call.handle = reinterpret_cast<std::uintptr_t>(pMemory);
    sim::service.Free(pMemory);
}

// RequestOf describes the parameters for the log ahead of the fault check, so a test can see which
// connection was wanted even when the service never got the request.
extern "C" DWORD WINAPI WlanConnect(HANDLE hClientHandle, const GUID *pInterfaceGuid,
                                    const PWLAN_CONNECTION_PARAMETERS pConnectionParameters, PVOID pReserved)
{
    LoggedCall call{Op::WlanConnect};
    sim::NoteReserved(call, pReserved);
    call.handle = reinterpret_cast<std::uintptr_t>(hClientHandle);
    call.guid = sim::TextOf(pInterfaceGuid);
    call.request = wlansim::RequestOf(pConnectionParameters);
    if (sim::detail::ShouldFail())
        return call.result = sim::InjectedWlanFailure;
    return call.result = sim::service.Connect(hClientHandle, pInterfaceGuid, pConnectionParameters);
}

extern "C" DWORD WINAPI WlanDisconnect(HANDLE hClientHandle, const GUID *pInterfaceGuid, PVOID pReserved)
{
    LoggedCall call{Op::WlanDisconnect};
    sim::NoteReserved(call, pReserved);
    call.handle = reinterpret_cast<std::uintptr_t>(hClientHandle);
    call.guid = sim::TextOf(pInterfaceGuid);
    if (sim::detail::ShouldFail())
        return call.result = sim::InjectedWlanFailure;
    return call.result = sim::service.Disconnect(hClientHandle, pInterfaceGuid);
}

// OpCode is logged in `code`, the same field that holds the client version for WlanOpenHandle, so
// `code` has to be read together with the operation.
extern "C" DWORD WINAPI WlanQueryInterface(HANDLE hClientHandle, const GUID *pInterfaceGuid, WLAN_INTF_OPCODE OpCode,
                                           PVOID pReserved, PDWORD pdwDataSize, PVOID *ppData,
                                           PWLAN_OPCODE_VALUE_TYPE pWlanOpcodeValueType)
{
    LoggedCall call{Op::WlanQueryInterface};
    sim::NoteReserved(call, pReserved);
    call.handle = reinterpret_cast<std::uintptr_t>(hClientHandle);
    call.guid = sim::TextOf(pInterfaceGuid);
    call.code = OpCode;
    if (sim::detail::ShouldFail())
        return call.result = sim::InjectedWlanFailure;
    // This output is optional and is written before the service runs: it is set even when the
    // query then fails, but not after an injected fault.
    if (pWlanOpcodeValueType != nullptr)
        *pWlanOpcodeValueType = wlan_opcode_value_type_query_only;
    return call.result = sim::service.Query(hClientHandle, pInterfaceGuid, OpCode, pdwDataSize, ppData);
}
