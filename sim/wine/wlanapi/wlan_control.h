// What the simulated wlanapi.dll offers the conformance host beside the wireless LAN API: the
// scenario to serve, the account of handles and memory, and the calls as they arrived. The host
// finds these functions with GetProcAddress on the wlanapi.dll that QUENTAR.dll loaded.
#ifndef QUENTAR_WIN_WLAN_CONTROL_H
#define QUENTAR_WIN_WLAN_CONTROL_H

#include <cstddef>
#include <cstdint>

#include "sim/model/wlan_model.h"

namespace wlancontrol {

using ConnectRequest = wlansim::ConnectRequest;

struct CallRecord {
    wlansim::WlanOp op = wlansim::WlanOp::Count;
    DWORD result = 0;
    bool reservedNull = true; // the reserved argument was null (WlanFreeMemory has none)
    DWORD clientVersion = 0;  // WlanOpenHandle
    DWORD opcode = 0;         // WlanQueryInterface
    bool hasGuid = false;
    GUID guid = {};
    ConnectRequest request; // WlanConnect
};

using LoadScenarioFunction = void (*)(const wlansim::Scenario *scenario);
using AccountFunction = void (*)(wlansim::Accounting *account);
// Copies up to `room` records of the calls since the scenario was loaded; returns how many there are.
using CallsFunction = std::size_t (*)(CallRecord *records, std::size_t room);
// The state interface `index` of the scenario is in now; looking does not use up a scripted state.
using StateFunction = std::int32_t (*)(std::size_t index);
// Moves the service's clock on: a wait of the library that the host answered at once.
using AdvanceClockFunction = void (*)(std::uint32_t milliseconds);

constexpr char LoadScenarioName[] = "SimWlanLoadScenario";
constexpr char AccountName[] = "SimWlanAccount";
constexpr char CallsName[] = "SimWlanCalls";
constexpr char StateName[] = "SimWlanInterfaceState";
constexpr char AdvanceClockName[] = "SimWlanAdvanceClock";

} // namespace wlancontrol

#endif
