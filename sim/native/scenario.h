// The simulated machine described by a scenario file (docs/scenarios.md): device names, adapters and
// their answers, the wireless LAN service. A file that does not read or does not hold together is
// refused whole, with the file, the place and the reason, and the machine is left as it was.
#ifndef QUENTAR_SIM_SCENARIO_H
#define QUENTAR_SIM_SCENARIO_H

#include <string>

namespace sim {

// `origin` names the text in the message ("laptop.json: /devices/2/adapter: ...").
bool LoadScenario(const std::string &text, const std::string &origin, std::string *error);
bool LoadScenarioFile(const std::string &path, std::string *error);

// The laptop the tool and library hosts get when no scenario is named.
extern const char DefaultScenarioText[];
constexpr char DefaultScenarioOrigin[] = "default-laptop.json";

} // namespace sim

#endif
