// The RPC runtime's GUID text conversions: 36 characters, written in lower case, read in either
// case; braces and the empty text are refused. A null text reads as the nil GUID, as the system's does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

#include "sim/native/call_log.h"
#include "sim/native/faults.h"
#include "sim/native/kernel_state.h"
#include "sim/model/guid_text.h"
#include "sim/native/wlan.h"

namespace sim {

namespace {

constexpr std::size_t GuidTextLength = 36;

// Consulted by UuidToStringA only; reading the same GUID from text still works. Entries stay until
// ResetRpc.
std::vector<GUID> refused;
// Texts handed out by UuidToStringA and not yet released. Membership decides whether
// RpcStringFreeA may pass a pointer to free.
std::set<void *> strings;
std::size_t badFrees = 0;

bool Parse(const char *text, GUID *guid)
{
    return wlansim::GuidFromText(text, guid);
}

} // namespace

std::string GuidText(const GUID &guid)
{
    char text[GuidTextLength + 1];
    // The first two bytes of Data4 form the fourth group and the other six the last: 8 + 4 + 4 + 4
    // + 12 digits and 4 hyphens make 36 characters.
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                  guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

GUID GuidFrom(const std::string &text)
{
    GUID guid{};
    if (!Parse(text.c_str(), &guid))
        throw std::invalid_argument("not a GUID: " + text);
    return guid;
}

void RefuseToConvert(const GUID &guid)
{
    refused.push_back(guid);
}

std::size_t RpcStringsOutstanding()
{
    return strings.size();
}

std::size_t RpcBadFrees()
{
    return badFrees;
}

namespace detail {

void ResetRpc()
{
    refused.clear();
    // Outstanding texts are released here, so a pointer kept across a reset is no longer valid.
    for (void *text : strings)
        std::free(text);
    strings.clear();
    badFrees = 0;
}

} // namespace detail

} // namespace sim

using sim::detail::LoggedCall;
using sim::Op;

extern "C" RPC_STATUS RPC_ENTRY UuidToStringA(const UUID *Uuid, RPC_CSTR *StringUuid)
{
    LoggedCall call{Op::UuidToStringA};
    // The injected fault comes before the argument checks, so it shows even for a call with null
    // arguments.
    if (sim::detail::ShouldFail())
        return static_cast<RPC_STATUS>(call.result = sim::InjectedRpcFailure);
    if (Uuid == nullptr || StringUuid == nullptr)
        return static_cast<RPC_STATUS>(call.result = RPC_S_INVALID_STRING_UUID);
    // Logged before the refusal check, so the log also names a GUID that is refused.
    call.guid = sim::GuidText(*Uuid);
    for (const GUID &refused : sim::refused) {
        if (std::memcmp(&refused, Uuid, sizeof(GUID)) == 0)
            return static_cast<RPC_STATUS>(call.result = RPC_S_INVALID_STRING_UUID);
    }
    auto *text = static_cast<char *>(std::malloc(sim::GuidTextLength + 1));
    if (text == nullptr)
        return static_cast<RPC_STATUS>(call.result = RPC_S_OUT_OF_MEMORY);
    // The extra byte copies the terminating NUL.
    std::memcpy(text, call.guid.c_str(), sim::GuidTextLength + 1);
    sim::strings.insert(text);
    call.text = text;
    *StringUuid = reinterpret_cast<RPC_CSTR>(text);
    return RPC_S_OK;
}

extern "C" RPC_STATUS RPC_ENTRY RpcStringFreeA(RPC_CSTR *String)
{
    LoggedCall call{Op::RpcStringFreeA};
    if (String == nullptr)
        return static_cast<RPC_STATUS>(call.result = RPC_S_INVALID_STRING_UUID);
    call.handle = reinterpret_cast<std::uintptr_t>(*String);
    // A pointer that is not outstanding, a null one or one already released included, is counted
    // and not freed. The caller still gets RPC_S_OK and a null pointer back.
    if (sim::strings.erase(*String) == 0) {
        ++sim::badFrees;
    } else {
        std::free(*String);
    }
    *String = nullptr;
    return RPC_S_OK;
}

extern "C" RPC_STATUS RPC_ENTRY UuidFromStringA(RPC_CSTR StringUuid, UUID *Uuid)
{
    LoggedCall call{Op::UuidFromStringA};
    // Tells a null text from an empty one, as the logged text alone would not.
    call.nullArgument = StringUuid == nullptr;
    if (StringUuid != nullptr)
        call.text = reinterpret_cast<const char *>(StringUuid);
    if (sim::detail::ShouldFail())
        return static_cast<RPC_STATUS>(call.result = sim::InjectedRpcFailure);
    if (Uuid == nullptr)
        return static_cast<RPC_STATUS>(call.result = RPC_S_INVALID_STRING_UUID);
    if (StringUuid == nullptr) {
        *Uuid = GUID{};
        return RPC_S_OK;
    }
    // Parsed into a local so that the caller's GUID keeps its value when the text is refused.
    GUID parsed{};
    if (!sim::Parse(reinterpret_cast<const char *>(StringUuid), &parsed))
        return static_cast<RPC_STATUS>(call.result = RPC_S_INVALID_STRING_UUID);
    *Uuid = parsed;
    return RPC_S_OK;
}
