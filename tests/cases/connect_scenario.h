// A connection case's machine as a scenario of the shared wireless LAN service model, for both the
// native tests and the Windows host. The caller turns connect_cases::InterfaceGuid into a GUID with
// its own platform's conversion.
#ifndef QUENTAR_TESTS_CONNECT_SCENARIO_H
#define QUENTAR_TESTS_CONNECT_SCENARIO_H

#include "tests/cases/connect_cases.h"
#include "sim/model/wlan_model.h"

namespace connect_cases {

inline wlansim::Scenario ScenarioOf(const Machine &machine, const GUID &interfaceGuid)
{
    wlansim::Scenario scenario;
    scenario.serviceAvailable = machine.serviceAvailable;
    if (machine.interfaceListed) {
        wlansim::InterfaceSpec wireless;
        wireless.guid = interfaceGuid;
        wireless.initialState =
            machine.connectedAtStart ? wlan_interface_state_connected : wlan_interface_state_disconnected;
        wireless.connectDelayMs = machine.connectDelayMs;
        scenario.interfaces.push_back(wireless);
    }
    scenario.networksInRange.push_back(machine.networkInRange);
    for (std::uint32_t nth = 1; nth <= machine.refusedRequests; ++nth)
        scenario.failures.push_back({wlansim::WlanOp::Connect, nth, RefusalCode});
    return scenario;
}

} // namespace connect_cases

#endif
