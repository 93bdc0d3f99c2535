// The simulated machine's wireless LAN service and RPC runtime, as tests and the tool describe them.
#ifndef QUENTAR_SIM_WLAN_H
#define QUENTAR_SIM_WLAN_H

#include <cstddef>
#include <string>

#include "sim/model/wlan_model.h"

namespace sim {

using wlansim::Accounting;
using wlansim::FailRule;
using wlansim::InterfaceSpec;
using wlansim::Scenario;
using wlansim::WlanOp;

void LoadWlanScenario(Scenario scenario);
wlansim::WlanService &WlanService();
Accounting WlanAccount();

// The GUID written as the RPC runtime writes it (lower case, no braces), and back.
std::string GuidText(const GUID &guid);
GUID GuidFrom(const std::string &text);

// UuidToStringA refuses this GUID.
void RefuseToConvert(const GUID &guid);

// RPC strings handed out and not yet freed, and frees of strings that were not outstanding.
std::size_t RpcStringsOutstanding();
std::size_t RpcBadFrees();

// The status the simulated operations answer when a fault is injected.
constexpr DWORD InjectedWlanFailure = 31;      // ERROR_GEN_FAILURE
constexpr RPC_STATUS InjectedRpcFailure = 14; // RPC_S_OUT_OF_MEMORY

} // namespace sim

#endif
