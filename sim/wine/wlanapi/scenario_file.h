// A program started by a test host (the station program, say) has no host in its process to load a
// scenario: the stand-in then serves the "wlan" object of the scenario file QUENTAR_SIM_SCENARIO
// names, from its first call on.
#ifndef QUENTAR_WIN_SCENARIO_FILE_H
#define QUENTAR_WIN_SCENARIO_FILE_H

#include "sim/model/wlan_model.h"

// Loads the named file's scenario into `service`. Without the variable nothing changes; a file that
// does not read gets one line on standard error and a service that is not running.
void LoadScenarioFromEnvironment(wlansim::WlanService &service);

#endif
