// Wlan_Connect and Wlan_Disconnect through the bridge, for every row of the shared connection table.
// The simulated wireless LAN service lives in the helper beside the 32-bit library, so each row's
// machine reaches it as a scenario file that the helper's environment names, and the bridge is
// loaded afresh for it. A row where the library remembers an interface from an earlier call has
// that call made on a machine listing the interface, then the file written anew with the row's
// machine, which the service takes up at the library's next call.
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/wine/capture.h"
#include "tests/cases/connect_cases.h"
#include "tests/wine/report.h"
#include "tests/wine64/suite.h"

namespace cc = connect_cases;

namespace {

constexpr char ScenarioVariable[] = "QUENTAR_SIM_SCENARIO";
constexpr long long EarlyToleranceMs = 10;
constexpr long long LateToleranceMs = 1500;

long long NowMs()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return now.QuadPart * 1000 / frequency.QuadPart;
}

// The machine in the scenario file's terms (docs/scenarios.md).
nlohmann::json ScenarioOf(const cc::Machine &machine)
{
    nlohmann::json wlan = {{"service_running", machine.serviceAvailable},
                           {"interfaces", nlohmann::json::array()},
                           {"networks_in_range", {machine.networkInRange}},
                           {"failures", nlohmann::json::array()}};
    if (machine.interfaceListed)
        wlan["interfaces"].push_back({{"guid", cc::InterfaceGuid},
                                      {"state", machine.connectedAtStart ? "connected" : "disconnected"},
                                      {"connect_delay_ms", machine.connectDelayMs}});
    for (unsigned nth = 1; nth <= machine.refusedRequests; ++nth)
        wlan["failures"].push_back({{"operation", "WlanConnect"}, {"call", nth}, {"code", cc::RefusalCode}});
    return {{"wlan", wlan}};
}

std::string ScenarioPath()
{
    return HostFolder() + "bridge-scenario.json";
}

bool WriteScenario(Case &c, const cc::Machine &machine)
{
    std::ofstream file(ScenarioPath(), std::ios::binary | std::ios::trunc);
    file << ScenarioOf(machine).dump();
    file.close();
    c.Expect(!file.fail(), "scenario file", "written", "not written");
    return !file.fail();
}

// The bridge loaded afresh, its helper started and serving `machine`, the library remembering
// `remembered` (a GUID, or nothing when empty).
bool Serve(Case &c, bridge_dll::Library *library, const char *remembered, const cc::Machine &machine)
{
    const cc::Machine listing{true, true, false, cc::TestNetwork, 0, 0};
    const bool remembers = remembered[0] != '\0';
    if (!WriteScenario(c, remembers ? listing : machine))
        return false;
    SetEnvironmentVariableA(ScenarioVariable, ScenarioPath().c_str());
    std::string why;
    const bool loaded = bridge_dll::Load(library, HostFolder(), &why);
    c.Expect(loaded, "bridge", "loaded", why);
    if (!loaded)
        return false;
    if (remembers) {
        OutputCapture discarded;
        library->Wlan_Disconnect();
        discarded.Finish();
        return WriteScenario(c, machine);
    }
    // The helper starts on a call that does not reach the wireless LAN service.
    int unused = 0;
    library->GetAntRSSI(0, &unused);
    return true;
}

struct Connected {
    int result;
    long long elapsedMs;
    Captured text;
};

Connected Connect(bridge_dll::Library *library, const char *name)
{
    OutputCapture capture;
    const long long start = NowMs();
    const int result = library->Wlan_Connect(name);
    const long long elapsed = NowMs() - start;
    return {result, elapsed, capture.Finish()};
}

struct DisconnectCase {
    const char *scenario;
    cc::Machine machine;
    const char *remembered;
    const char *output;
};

const DisconnectCase DisconnectCases[] = {
    {"connected interface", {true, true, true, cc::TestNetwork, 500, 0}, "", ""},
    {"interface not connected", {true, true, false, cc::TestNetwork, 500, 0}, "", ""},
    {"no interface listed, nothing remembered", {true, false, false, cc::TestNetwork, 500, 0}, "",
     "Invalid GUID \n"},
    {"service unavailable, interface remembered", {false, true, true, cc::TestNetwork, 500, 0}, cc::InterfaceGuid,
     ""},
};

} // namespace

void TestBridgeConnection(bridge_dll::Library *library)
{
    for (const cc::ConnectCase &row : cc::Cases) {
        Case c(std::string("Wlan_Connect through the bridge: ") + row.scenario);
        if (!Serve(c, library, row.remembered, row.machine))
            continue;
        const Connected first = Connect(library, row.name);
        c.Equal("returned", row.result, first.result);
        c.Equal("standard output", AsRedirected(row.output), first.text.output);
        c.Equal("standard error", "", first.text.error);
        c.Expect(first.elapsedMs >= row.totalWaitMs - EarlyToleranceMs &&
                     first.elapsedMs <= row.totalWaitMs + LateToleranceMs,
                 "wall time in ms",
                 std::to_string(row.totalWaitMs) + " (-" + std::to_string(EarlyToleranceMs) + "/+" +
                     std::to_string(LateToleranceMs) + ")",
                 std::to_string(first.elapsedMs));
        if (row.nextResult >= 0) {
            const Connected next = Connect(library, row.name);
            c.Equal("next call returned", row.nextResult, next.result);
            c.Equal("next call's standard output", AsRedirected(row.nextOutput), next.text.output);
        }
    }
    {
        Case c("Wlan_Connect through the bridge: a null name");
        if (Serve(c, library, "", {true, true, false, cc::TestNetwork, 500, 0})) {
            const Connected connected = Connect(library, nullptr);
            c.Equal("returned", 0, connected.result);
            c.Equal("standard output", "", connected.text.output);
        }
    }
    for (const DisconnectCase &row : DisconnectCases) {
        Case c(std::string("Wlan_Disconnect through the bridge: ") + row.scenario);
        if (!Serve(c, library, row.remembered, row.machine))
            continue;
        OutputCapture capture;
        const int result = library->Wlan_Disconnect();
        const Captured text = capture.Finish();
        c.Equal("returned", 1, result);
        c.Equal("standard output", AsRedirected(row.output), text.output);
        c.Equal("standard error", "", text.error);
    }
    SetEnvironmentVariableA(ScenarioVariable, nullptr);
    std::string why;
    bridge_dll::Load(library, HostFolder(), &why);
}
