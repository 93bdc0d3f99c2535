// The simulated wlanapi.dll as the host drives it: its control exports, resolved in the copy that
// QUENTAR.dll loaded, and the check that the service has taken back everything it handed out.
#ifndef QUENTAR_WIN_SIMULATED_SERVICE_H
#define QUENTAR_WIN_SIMULATED_SERVICE_H

#include <string>

#include "tests/wine/report.h"
#include "sim/wine/wlanapi/wlan_control.h"

struct SimulatedService {
    wlancontrol::LoadScenarioFunction load = nullptr;
    wlancontrol::AccountFunction account = nullptr;
    wlancontrol::CallsFunction calls = nullptr;
    wlancontrol::StateFunction state = nullptr;
};

// The wlanapi.dll that QUENTAR.dll loaded, when it is ours. On failure the text says why.
bool FindService(SimulatedService *service, std::string *why);

// No client handle open, no API memory outstanding, no release of what the service never handed out.
void CheckServiceGaveBack(Case &c, const SimulatedService &service, const std::string &when);

#endif
