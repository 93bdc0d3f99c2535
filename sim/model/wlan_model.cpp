/*
 * Answers a wireless LAN client's calls from a loaded scenario while tracking open handles, memory
 * handed out and one live record per interface. Load sizes the live records to the scenario's
 * interfaces, so that one index serves both. Scripted runs first in the calls that can fail, so a
 * scripted failure wins over the argument checks, except in Close. Connect and Disconnect write
 * the live records; Enum and Query read them through StateOf, which completes a pending connection
 * once the clock has reached its time.
 */
#include "sim/model/wlan_model.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace wlansim {

namespace {

constexpr DWORD NotFound = 1168; // ERROR_NOT_FOUND
constexpr DWORD InvalidHandle = 6; // ERROR_INVALID_HANDLE
constexpr DWORD ServiceNotActive = 1062; // ERROR_SERVICE_NOT_ACTIVE
constexpr DWORD NotSupported = 50; // ERROR_NOT_SUPPORTED: a client version the service does not speak

// A GUID's 16 bytes hold no padding, so comparing raw memory compares exactly its fields.
bool SameGuid(const GUID &a, const GUID &b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

} // namespace

ConnectRequest RequestOf(const WLAN_CONNECTION_PARAMETERS *parameters)
{
    ConnectRequest request;
    if (parameters == nullptr)
        return request;
    request.mode = parameters->wlanConnectionMode;
    request.hasProfile = parameters->strProfile != nullptr;
    request.hasSsid = parameters->pDot11Ssid != nullptr;
    if (parameters->pDot11Ssid != nullptr) {
        request.ssidLength = parameters->pDot11Ssid->uSSIDLength;
        // The copy is bounded by the array and not by uSSIDLength, so an overlong length such as
        // 40 is recorded as it came without reading past ucSSID.
        std::memcpy(request.ssid.data(), parameters->pDot11Ssid->ucSSID, request.ssid.size());
    }
    request.hasBssidList = parameters->pDesiredBssidList != nullptr;
    request.bssType = parameters->dot11BssType;
    request.flags = parameters->dwFlags;
    return request;
}

// Blocks a client still holds are freed here, so its pointers are dead after a reload. nextHandle_
// is not reset: a handle opened under the previous scenario is refused as not open instead of
// matching a new one.
void WlanService::Load(Scenario scenario)
{
    for (void *memory : memory_)
        std::free(memory);
    memory_.clear();
    handles_.clear();
    account_ = Accounting{};
    scenario_ = std::move(scenario);
    live_.assign(scenario_.interfaces.size(), Live{});
    for (std::size_t i = 0; i < live_.size(); ++i)
        live_[i].state = scenario_.interfaces[i].initialState;
    for (std::uint32_t &count : calls_)
        count = 0;
}

// account_ holds running totals; the two outstanding counts are taken from the sets when asked
// for, so they cannot drift from what is held.
Accounting WlanService::Account() const
{
    Accounting account = account_;
    account.handlesOpen = handles_.size();
    account.memoryOutstanding = memory_.size();
    return account;
}

// Counts the call even if it is refused later, so nth numbers attempts and not successes. The
// first matching rule decides: with {Enum, 2, 5} ahead of {Enum, 0, 8}, three calls answer 8, 5
// and 8.
DWORD WlanService::Scripted(WlanOp op)
{
    const std::uint32_t call = ++calls_[static_cast<int>(op)];
    for (const FailRule &rule : scenario_.failures) {
        if (rule.op == op && (rule.nth == 0 || rule.nth == call))
            return rule.code;
    }
    return ERROR_SUCCESS;
}

bool WlanService::HandleOpen(HANDLE handle) const
{
    return handles_.count(handle) != 0;
}

// The caller must have ruled out a null guid. The result also indexes live_; -1 means no interface
// has this GUID.
int WlanService::FindInterface(const GUID *guid) const
{
    for (std::size_t i = 0; i < scenario_.interfaces.size(); ++i) {
        if (SameGuid(scenario_.interfaces[i].guid, *guid))
            return static_cast<int>(i);
    }
    return -1;
}

// Blocks come zero-filled, and entry in memory_ is what makes Free accept them later.
void *WlanService::Allocate(std::size_t size)
{
    void *memory = std::calloc(1, size);
    if (memory != nullptr) {
        memory_.insert(memory);
        ++account_.memoryHandedOut;
    }
    return memory;
}

DWORD WlanService::Open(DWORD clientVersion, const void *reserved, DWORD *negotiatedVersion, HANDLE *handle)
{
    if (const DWORD failure = Scripted(WlanOp::Open))
        return failure;
    if (!scenario_.serviceAvailable)
        return ServiceNotActive;
    if (reserved != nullptr || handle == nullptr || negotiatedVersion == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (clientVersion != 1 && clientVersion != 2)
        return NotSupported;
    *negotiatedVersion = clientVersion;
    *handle = reinterpret_cast<HANDLE>(nextHandle_);
    // Handles run 0x5000, 0x5004 and so on; a closed value is not handed out again, so closing it
    // twice cannot hit a later handle.
    nextHandle_ += 4;
    handles_.insert(*handle);
    ++account_.handlesOpened;
    return ERROR_SUCCESS;
}

DWORD WlanService::Close(HANDLE handle, const void *reserved)
{
    // Counted now but answered last: a null handle, a reserved argument or a handle that is not
    // open gets its own answer first.
    const DWORD failure = Scripted(WlanOp::Close);
    if (handle == nullptr) {
        ++account_.badReleases;
        return ERROR_INVALID_PARAMETER;
    }
    // Refused for its reserved argument, the close leaves the handle open.
    if (reserved != nullptr)
        return ERROR_INVALID_PARAMETER;
    if (handles_.erase(handle) == 0) {
        ++account_.badReleases;
        return InvalidHandle;
    }
    return failure;
}

DWORD WlanService::Enum(HANDLE handle, WLAN_INTERFACE_INFO_LIST **list)
{
    if (const DWORD failure = Scripted(WlanOp::Enum))
        return failure;
    if (!HandleOpen(handle))
        return InvalidHandle;
    if (list == nullptr)
        return ERROR_INVALID_PARAMETER;
    const std::size_t count = scenario_.interfaces.size();
    // Sized from the entries' offset: the header declares InterfaceInfo with one entry or none.
    const std::size_t size = offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) + count * sizeof(WLAN_INTERFACE_INFO);
    auto *made = static_cast<WLAN_INTERFACE_INFO_LIST *>(Allocate(size));
    if (made == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    made->dwNumberOfItems = static_cast<DWORD>(count);
    made->dwIndex = 0;
    WLAN_INTERFACE_INFO *entries = made->InterfaceInfo;
    for (std::size_t i = 0; i < count; ++i) {
        entries[i].InterfaceGuid = scenario_.interfaces[i].guid;
        const std::string &description = scenario_.interfaces[i].description;
        // One element is kept back for the terminator; a longer description is cut to fit.
        const std::size_t room = sizeof entries[i].strInterfaceDescription / sizeof(WCHAR) - 1;
        const std::size_t length = description.size() < room ? description.size() : room;
        // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9
        // becomes 0x00E9.
        for (std::size_t c = 0; c < length; ++c)
            entries[i].strInterfaceDescription[c] = static_cast<WCHAR>(static_cast<unsigned char>(description[c]));
        entries[i].strInterfaceDescription[length] = 0;
        entries[i].isState = static_cast<WLAN_INTERFACE_STATE>(StateOf(i));
    }
    *list = made;
    return ERROR_SUCCESS;
}

void WlanService::Free(void *memory)
{
    // Null is never in memory_, so freeing null, a foreign pointer or the same block twice is
    // counted and does not reach std::free.
    if (memory_.erase(memory) == 0) {
        ++account_.badReleases;
        return;
    }
    std::free(memory);
}

DWORD WlanService::Connect(HANDLE handle, const GUID *guid, const WLAN_CONNECTION_PARAMETERS *parameters)
{
    if (const DWORD failure = Scripted(WlanOp::Connect))
        return failure;
    if (!HandleOpen(handle))
        return InvalidHandle;
    // The length has to be checked before the network name is built from it, or the string would
    // read beyond ucSSID.
    if (guid == nullptr || parameters == nullptr || parameters->pDot11Ssid == nullptr ||
        parameters->pDot11Ssid->uSSIDLength > DOT11_SSID_MAX_LENGTH)
        return ERROR_INVALID_PARAMETER;
    const int index = FindInterface(guid);
    if (index < 0)
        return NotFound;
    const DOT11_SSID &ssid = *parameters->pDot11Ssid;
    const std::string network(reinterpret_cast<const char *>(ssid.ucSSID), ssid.uSSIDLength);
    Live &live = live_[index];
    // A request first drops whatever connection there was. If no network in range matches, or the
    // BSS type is not infrastructure, the interface stays disconnected and the call still
    // succeeds; the client sees the outcome only in the state.
    live.pending = false;
    live.state = wlan_interface_state_disconnected;
    for (const std::string &inRange : scenario_.networksInRange) {
        if (inRange == network && parameters->dot11BssType == dot11_BSS_type_infrastructure) {
            live.pending = true;
            // Made at 2000 ms with a delay of 1500, the request connects at 3500.
            live.connectsAt = clock_() + scenario_.interfaces[index].connectDelayMs;
            live.state = wlan_interface_state_associating;
        }
    }
    return ERROR_SUCCESS;
}

DWORD WlanService::Disconnect(HANDLE handle, const GUID *guid)
{
    if (const DWORD failure = Scripted(WlanOp::Disconnect))
        return failure;
    if (!HandleOpen(handle))
        return InvalidHandle;
    if (guid == nullptr)
        return ERROR_INVALID_PARAMETER;
    const int index = FindInterface(guid);
    if (index < 0)
        return NotFound;
    // Replacing the whole record cancels a pending connection, which could otherwise still
    // complete, and restarts the scripted states from the first.
    live_[index] = Live{};
    live_[index].state = wlan_interface_state_disconnected;
    return ERROR_SUCCESS;
}

DWORD WlanService::Query(HANDLE handle, const GUID *guid, WLAN_INTF_OPCODE opcode, DWORD *size, void **data)
{
    if (const DWORD failure = Scripted(WlanOp::Query))
        return failure;
    if (!HandleOpen(handle))
        return InvalidHandle;
    if (guid == nullptr || size == nullptr || data == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (opcode != wlan_intf_opcode_interface_state)
        return ERROR_NOT_SUPPORTED;
    const int index = FindInterface(guid);
    if (index < 0)
        return NotFound;
    const std::int32_t state = StateOf(static_cast<std::size_t>(index), true);
    const DWORD answerSize = scenario_.stateAnswerSize;
    // The block has at least the 4 bytes copied below, even when the scenario reports a shorter
    // answer. With a size of 8 the last four bytes stay zero.
    auto *answer = static_cast<unsigned char *>(Allocate(answerSize < 4 ? 4 : answerSize));
    if (answer == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    std::memcpy(answer, &state, sizeof state);
    *size = answerSize;
    *data = answer;
    return ERROR_SUCCESS;
}

// Scripted states take precedence over connection requests. With two of them, consuming queries
// answer the first, the second, then the second again. Otherwise no timer runs: a due connection
// is settled here, when somebody looks, whether or not the look consumes.
std::int32_t WlanService::StateOf(std::size_t interfaceIndex, bool consume)
{
    Live &live = live_[interfaceIndex];
    const std::vector<std::int32_t> &states = scenario_.interfaces[interfaceIndex].states;
    if (!states.empty()) {
        const std::size_t at = live.queries < states.size() ? live.queries : states.size() - 1;
        live.queries += consume;
        return states[at];
    }
    if (live.pending && clock_() >= live.connectsAt) {
        live.pending = false;
        live.state = wlan_interface_state_connected;
    }
    return live.state;
}

} // namespace wlansim
