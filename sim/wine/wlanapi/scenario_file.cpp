#include "sim/wine/wlanapi/scenario_file.h"

#include <cstdio>
#include <cstdlib>

#include "sim/model/json_document.h"
#include "sim/model/wlan_scenario.h"

namespace {

constexpr char ScenarioVariable[] = "QUENTAR_SIM_SCENARIO";

bool Read(const std::string &path, wlansim::Scenario *scenario, std::string *error)
{
    std::string text, reason;
    if (!scenario_json::ReadFileText(path, &text, &reason)) {
        *error = path + ": " + reason;
        return false;
    }
    scenario_json::json document;
    scenario_json::ParseFault fault;
    if (!scenario_json::Parse(text, &document, &fault)) {
        *error = path + ": " + (fault.pointer.empty() ? "" : fault.pointer + ": ") + fault.reason;
        return false;
    }
    if (!document.is_object()) {
        *error = path + ": not a JSON object";
        return false;
    }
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
        scenario = wlansim::Scenario{};
        scenario.serviceAvailable = false;
    }
    service.Load(scenario);
}
