// A program started by a test host (the station program, say) has no host in its process to load a
// scenario: the stand-in then serves the "wlan" object of the scenario file QUENTAR_SIM_SCENARIO
// names, from its first call on. A host in another process (the 64-bit host, whose calls the
// bridge's helper serves) changes the machine between two calls by writing the file anew.
#ifndef QUENTAR_WIN_SCENARIO_FILE_H
#define QUENTAR_WIN_SCENARIO_FILE_H

#include <string>

#include "sim/model/wlan_model.h"

// The text of the file as last loaded; `read` false until then.
struct FollowedScenario {
    bool read = false;
    bool readable = false;
    std::string text;
};

// Loads the named file's scenario into `service` when its text differs from what `followed` last
// loaded (always the first time); a load starts the service afresh, as the host's own load does.
// Without the variable nothing changes; a file that does not read gets one line on standard error
// and a service that is not running.
void FollowScenarioFile(FollowedScenario *followed, wlansim::WlanService &service);

#endif
