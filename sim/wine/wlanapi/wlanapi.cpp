// The wireless LAN API as a wlanapi.dll beside the conformance host, loaded in place of the
// system's: the shared service model on the real clock (moved on by the waits the host answers
// without waiting), with every call recorded for the host.
#include <vector>

#include "sim/wine/wlanapi/scenario_file.h"
#include "sim/wine/wlanapi/wlan_control.h"

namespace {

std::uint64_t advancedMs = 0;

std::uint64_t Now()
{
    return GetTickCount64() + advancedMs;
}

wlansim::WlanService service(Now);
std::vector<wlancontrol::CallRecord> calls;

FollowedScenario followed;

// The scenario the environment names: loaded before the first call is served, and again when a
// client opens a handle after the file was written anew, so that a machine never changes in the
// middle of one of the library's calls.
void FollowScenario(wlansim::WlanOp what)
{
    if (!followed.read || what == wlansim::WlanOp::Open)
        FollowScenarioFile(&followed, service);
}

// A call being served: filled in while it runs and kept when it returns, so that no reference into
// the list is held while the list grows.
struct Recording : wlancontrol::CallRecord {
    Recording(wlansim::WlanOp what, PVOID reserved)
    {
        FollowScenario(what);
        op = what;
        reservedNull = reserved == nullptr;
    }
    Recording(const Recording &) = delete;
    Recording &operator=(const Recording &) = delete;
    ~Recording() { calls.push_back(*this); }
};

void NoteGuid(wlancontrol::CallRecord &call, const GUID *guid)
{
    call.hasGuid = guid != nullptr;
    if (guid != nullptr)
        call.guid = *guid;
}

} // namespace

extern "C" __declspec(dllexport) void SimWlanLoadScenario(const wlansim::Scenario *scenario)
{
    service.Load(*scenario);
    calls.clear();
}

extern "C" __declspec(dllexport) void SimWlanAccount(wlansim::Accounting *account)
{
    *account = service.Account();
}

extern "C" __declspec(dllexport) std::size_t SimWlanCalls(wlancontrol::CallRecord *records, std::size_t room)
{
    for (std::size_t i = 0; i < calls.size() && i < room; ++i)
        records[i] = calls[i];
    return calls.size();
}

extern "C" __declspec(dllexport) void SimWlanAdvanceClock(std::uint32_t milliseconds)
{
    advancedMs += milliseconds;
}

extern "C" __declspec(dllexport) std::int32_t SimWlanInterfaceState(std::size_t index)
{
    return index < service.Current().interfaces.size() ? service.StateOf(index) : -1;
}

extern "C" __declspec(dllexport) DWORD WINAPI WlanOpenHandle(DWORD dwClientVersion, PVOID pReserved,
                                                            PDWORD pdwNegotiatedVersion, PHANDLE phClientHandle)
{
    Recording call(wlansim::WlanOp::Open, pReserved);
    call.clientVersion = dwClientVersion;
    return call.result = service.Open(dwClientVersion, pReserved, pdwNegotiatedVersion, phClientHandle);
}

extern "C" __declspec(dllexport) DWORD WINAPI WlanCloseHandle(HANDLE hClientHandle, PVOID pReserved)
{
    Recording call(wlansim::WlanOp::Close, pReserved);
    return call.result = service.Close(hClientHandle, pReserved);
}

extern "C" __declspec(dllexport) DWORD WINAPI WlanEnumInterfaces(HANDLE hClientHandle, PVOID pReserved,
                                                                PWLAN_INTERFACE_INFO_LIST *ppInterfaceList)
{
    Recording call(wlansim::WlanOp::Enum, pReserved);
    return call.result = service.Enum(hClientHandle, ppInterfaceList);
}

extern "C" __declspec(dllexport) VOID WINAPI WlanFreeMemory(PVOID pMemory)
{
    const Recording call(wlansim::WlanOp::Free, nullptr);
    service.Free(pMemory);
}

extern "C" __declspec(dllexport) DWORD WINAPI WlanConnect(HANDLE hClientHandle, const GUID *pInterfaceGuid,
                                                         const PWLAN_CONNECTION_PARAMETERS pConnectionParameters,
                                                         PVOID pReserved)
{
    Recording call(wlansim::WlanOp::Connect, pReserved);
    NoteGuid(call, pInterfaceGuid);
    call.request = wlansim::RequestOf(pConnectionParameters);
    return call.result = service.Connect(hClientHandle, pInterfaceGuid, pConnectionParameters);
}

extern "C" __declspec(dllexport) DWORD WINAPI WlanDisconnect(HANDLE hClientHandle, const GUID *pInterfaceGuid,
                                                            PVOID pReserved)
{
    Recording call(wlansim::WlanOp::Disconnect, pReserved);
    NoteGuid(call, pInterfaceGuid);
    return call.result = service.Disconnect(hClientHandle, pInterfaceGuid);
}

extern "C" __declspec(dllexport) DWORD WINAPI WlanQueryInterface(HANDLE hClientHandle, const GUID *pInterfaceGuid,
                                                                WLAN_INTF_OPCODE OpCode, PVOID pReserved,
                                                                PDWORD pdwDataSize, PVOID *ppData,
                                                                PWLAN_OPCODE_VALUE_TYPE pWlanOpcodeValueType)
{
    Recording call(wlansim::WlanOp::Query, pReserved);
    NoteGuid(call, pInterfaceGuid);
    call.opcode = OpCode;
    if (pWlanOpcodeValueType != nullptr)
        *pWlanOpcodeValueType = wlan_opcode_value_type_query_only;
    return call.result = service.Query(hClientHandle, pInterfaceGuid, OpCode, pdwDataSize, ppData);
}
