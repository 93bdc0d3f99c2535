// The wireless LAN part of a scenario file (the "wlan" object, see docs/scenarios.md) read into
// the service model's scenario. Shared by the simulated machine and the wlanapi.dll stand-in.
#ifndef QUENTAR_SIM_WLAN_SCENARIO_H
#define QUENTAR_SIM_WLAN_SCENARIO_H

#include <string>

#include "sim/model/json_reader.h"
#include "sim/model/wlan_model.h"

namespace wlansim {

bool ReadWlanScenario(const scenario_json::json &wlan, const std::string &at, scenario_json::Reader &reader,
                      Scenario *scenario);

} // namespace wlansim

#endif
