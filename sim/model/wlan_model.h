// The behaviour of a wireless LAN service: client handles, interfaces whose state follows the
// connection requests on a clock, networks in range, scripted failures, and an account of every
// handle and every block of memory handed out. It is the same model behind the simulated machine and
// behind the wlanapi.dll that stands in for the system's under Wine.
#ifndef QUENTAR_SIM_WLAN_MODEL_H
#define QUENTAR_SIM_WLAN_MODEL_H

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "src/platform/platform.h"

namespace wlansim {

enum class WlanOp { Open, Close, Enum, Free, Connect, Disconnect, Query, Count };

struct InterfaceSpec {
    GUID guid{};
    // States answered to successive queries, the last repeating. Empty: the state follows the
    // connection requests, starting from `initialState`.
    std::vector<std::int32_t> states;
    std::int32_t initialState = wlan_interface_state_disconnected;
    // A request for a network in range connects this long after it was made.
    std::uint32_t connectDelayMs = 1500;
    // Listed as far as the entry's field holds it, with its terminator.
    std::string description = "Atheros AR9280 Wireless Network Adapter";
};

// The nth call (from 1) of `op` answers `code`; nth 0 makes every call answer it. A close that
// answers a failure has released the handle all the same, so that a retry shows as a second release.
// WlanFreeMemory answers nothing and is never failed.
struct FailRule {
    WlanOp op;
    std::uint32_t nth;
    DWORD code;
};

struct Scenario {
    bool serviceAvailable = true;
    std::vector<InterfaceSpec> interfaces;
    std::vector<std::string> networksInRange;
    std::vector<FailRule> failures;
    DWORD stateAnswerSize = 4; // bytes of an interface-state answer
};

struct Accounting {
    std::size_t handlesOpen = 0;
    std::size_t handlesOpened = 0;
    std::size_t memoryOutstanding = 0;
    std::size_t memoryHandedOut = 0;
    std::size_t badReleases = 0; // closes of handles and frees of memory that were not outstanding
};

// What a WlanConnect request carried, as the doubles record it for the tests.
struct ConnectRequest {
    std::uint32_t mode = 0;
    bool hasProfile = false;
    bool hasSsid = false;
    std::uint32_t ssidLength = 0;
    std::array<std::uint8_t, DOT11_SSID_MAX_LENGTH> ssid = {}; // all of ucSSID, whatever the length says
    bool hasBssidList = false;
    std::uint32_t bssType = 0;
    std::uint32_t flags = 0;
};

// No parameters at all record as an empty request.
ConnectRequest RequestOf(const WLAN_CONNECTION_PARAMETERS *parameters);

class WlanService {
public:
    using Clock = std::uint64_t (*)();

    explicit WlanService(Clock clock) : clock_(clock) {}

    void Load(Scenario scenario);
    const Scenario &Current() const { return scenario_; }
    Accounting Account() const;

    // The argument checks answer as the system's service does: a reserved argument that is not null,
    // a null handle or a null out pointer is ERROR_INVALID_PARAMETER, a client version other than 1
    // or 2 ERROR_NOT_SUPPORTED, a handle that is not open ERROR_INVALID_HANDLE.
    DWORD Open(DWORD clientVersion, const void *reserved, DWORD *negotiatedVersion, HANDLE *handle);
    DWORD Close(HANDLE handle, const void *reserved);
    DWORD Enum(HANDLE handle, WLAN_INTERFACE_INFO_LIST **list);
    void Free(void *memory);
    DWORD Connect(HANDLE handle, const GUID *guid, const WLAN_CONNECTION_PARAMETERS *parameters);
    DWORD Disconnect(HANDLE handle, const GUID *guid);
    DWORD Query(HANDLE handle, const GUID *guid, WLAN_INTF_OPCODE opcode, DWORD *size, void **data);

    // The state an interface is in now. A query consumes one of the scripted states; a look does not.
    std::int32_t StateOf(std::size_t interfaceIndex, bool consume = false);

private:
    struct Live {
        std::int32_t state = wlan_interface_state_disconnected;
        bool pending = false;
        std::uint64_t connectsAt = 0;
        std::size_t queries = 0;
    };

    DWORD Scripted(WlanOp op);
    bool HandleOpen(HANDLE handle) const;
    int FindInterface(const GUID *guid) const;
    void *Allocate(std::size_t size);

    Clock clock_;
    Scenario scenario_;
    std::vector<Live> live_;
    std::uint32_t calls_[static_cast<int>(WlanOp::Count)] = {};
    std::set<HANDLE> handles_;
    std::uintptr_t nextHandle_ = 0x5000;
    std::set<void *> memory_;
    Accounting account_;
};

} // namespace wlansim

#endif
