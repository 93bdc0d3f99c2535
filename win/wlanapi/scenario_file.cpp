/*
 * Loads a WLAN scenario from the JSON file named by an environment variable and passes it to the
 * service, substituting one marked unavailable when reading fails.
 */
#include "scenario_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "wlan_scenario.h"

namespace {

constexpr char ScenarioVariable[] = "QUENTAR_SIM_SCENARIO";

bool Read(const std::string &path, wlansim::Scenario *scenario, std::string *error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // With exceptions turned off, malformed text yields a discarded value, which the next check
    // catches.
    const scenario_json::json document = scenario_json::json::parse(text.str(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        *error = path + ": not a JSON object";
        return false;
    }
    // A missing "wlan" key counts as success and leaves the caller's scenario unchanged.
    if (!document.contains("wlan"))
        return true;
    scenario_json::Reader reader;
    if (!wlansim::ReadWlanScenario(document["wlan"], "/wlan", reader, scenario)) {
        *error = path + ": " + reader.Failure().pointer + ": " + reader.Failure().reason;
        return false;
    }
    return true;
}

} // namespace

void LoadScenarioFromEnvironment(wlansim::WlanService &service)
{
    const char *path = std::getenv(ScenarioVariable);
    if (path == nullptr)
        return;
    wlansim::Scenario scenario;
    std::string error;
    if (!Read(path, &scenario, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        // Drops anything a failed read may already have stored, so only defaults plus the
        // unavailable flag reach Load.
        scenario = wlansim::Scenario{};
        scenario.serviceAvailable = false;
    }
    service.Load(scenario);
}
