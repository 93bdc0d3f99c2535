/*
 * Sets up a machine from environment variables at the first platform call, unless one was chosen
 * before. The chosen flag makes this happen once, and errors go to stderr while the host runs on.
 */
#include "sim/native/environment_machine.h"

#include <cstdio>
#include <cstdlib>

#include "sim/native/call_log.h"
#include "sim/native/clock.h"
#include "sim/native/machine.h"
#include "sim/native/scenario.h"
#include "sim/native/text_channels.h"
#include "sim/native/wlan.h"

namespace sim {

namespace {

bool chosen = false;
constexpr std::size_t HostCallLog = 4096;

} // namespace

std::string ScenarioFromEnvironment()
{
    const char *file = std::getenv(ScenarioVariable);
    return file != nullptr ? file : "";
}

bool RealTimeFromEnvironment(bool *real, std::string *error)
{
    const char *clock = std::getenv(ClockVariable);
    const std::string value = clock != nullptr ? clock : "real";
    *real = value != "virtual";
    if (value == "virtual" || value == "real")
        return true;
    *error = std::string(ClockVariable) + "=" + value + ": expected virtual or real";
    return false;
}

namespace detail {

void NoteMachineChosen()
{
    chosen = true;
}

void ChooseHostMachine()
{
    if (chosen)
        return;
    // Set before loading, so that a platform call made meanwhile returns at once instead of
    // starting over.
    chosen = true;
    std::string error;
    const std::string file = ScenarioFromEnvironment();
    const bool loaded = file.empty() ? LoadScenario(DefaultScenarioText, DefaultScenarioOrigin, &error)
                                     : LoadScenarioFile(file, &error);
    if (!loaded) {
        std::fprintf(stderr, "%s\n", error.c_str());
        // A scenario that fails to load leaves a machine whose wireless service is not running.
        Reset();
        Scenario stopped;
        stopped.serviceAvailable = false;
        LoadWlanScenario(stopped);
    }
    bool real = true;
    if (!RealTimeFromEnvironment(&real, &error))
        std::fprintf(stderr, "%s\n", error.c_str());
    // An unrecognised clock value still means real time. These settings follow the loading because
    // a reset would undo the log limit.
    UseRealTime(real);
    EchoText(true, false);
    KeepLatestCalls(HostCallLog);
}

} // namespace detail

} // namespace sim
