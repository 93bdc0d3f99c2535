/*
 * Keeps a WLAN service in step with the scenario file an environment variable names. Each call
 * rereads the file and compares it with the text remembered in the caller's FollowedScenario; only
 * a difference leads to parsing and a load.
 */
#include "sim/wine/wlanapi/scenario_file.h"

#include <cstdio>
#include <cstdlib>

#include "sim/model/json_document.h"
#include "sim/model/wlan_scenario.h"

namespace {

constexpr char ScenarioVariable[] = "QUENTAR_SIM_SCENARIO";

bool Parse(const std::string &path, const std::string &text, wlansim::Scenario *scenario, std::string *error)
{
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
    // A scenario without a "wlan" object is valid and leaves `scenario` as the caller built it.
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

void FollowScenarioFile(FollowedScenario *followed, wlansim::WlanService &service)
{
    const char *path = std::getenv(ScenarioVariable);
    if (path == nullptr)
        return;
    std::string text, reason;
    const bool readable = scenario_json::ReadFileText(path, &text, &reason);
    // A file that stays unreadable also counts as unchanged, so its error is printed once and not
    // on every call.
    if (followed->read && readable == followed->readable && text == followed->text)
        return;
    // Remembered before parsing, so a malformed text is not tried again until it changes.
    followed->read = true;
    followed->readable = readable;
    followed->text = text;
    wlansim::Scenario scenario;
    // Holds the read failure; Parse overwrites it when the text was read but is not valid.
    std::string error = std::string(path) + ": " + reason;
    if (!readable || !Parse(path, text, &scenario, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        // Parse may have filled part of the scenario before failing, so it is started over.
        scenario = wlansim::Scenario{};
        scenario.serviceAvailable = false;
    }
    service.Load(scenario);
}
