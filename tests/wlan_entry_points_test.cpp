// Wlan_Connect and Wlan_Disconnect as a host sees them: results, standard output, the requests
// they make of the wireless LAN API, their waits, and that nothing is left behind.
#include <cstring>
#include <string>

#include "cases/connect_cases.h"
#include "frame/buffers.h"
#include "quentar.h"
#include "sim_test.h"

namespace {

// Turns the machine described by a table row into a scenario for the simulator. Without a listed
// interface the scenario has none, while the network in range is set either way.
sim::Scenario ScenarioOf(const connect_cases::Machine &machine)
{
    sim::Scenario scenario;
    scenario.serviceAvailable = machine.serviceAvailable;
    if (machine.interfaceListed) {
        sim::InterfaceSpec wireless;
        wireless.guid = sim::GuidFrom(connect_cases::InterfaceGuid);
        wireless.initialState =
            machine.connectedAtStart ? wlan_interface_state_connected : wlan_interface_state_disconnected;
        wireless.connectDelayMs = machine.connectDelayMs;
        scenario.interfaces.push_back(wireless);
    }
    scenario.networksInRange.push_back(machine.networkInRange);
    // Requests are counted from 1: with refusedRequests at 2, the first and second connect
    // requests are refused and the third is not; with 0 none is.
    for (std::uint32_t nth = 1; nth <= machine.refusedRequests; ++nth)
        scenario.failures.push_back({sim::WlanOp::Connect, nth, connect_cases::RefusalCode});
    return scenario;
}

// Sets the library's global as if an earlier call had left this GUID there. The buffer is cleared
// first, so that no tail of a longer text remains. The text must fit with its terminator, since
// strcpy does not check.
void Remember(const char *guidText)
{
    std::memset(quentar::CurrentInterfaceGuid, 0, sizeof quentar::CurrentInterfaceGuid);
    std::strcpy(quentar::CurrentInterfaceGuid, guidText);
}

// Takes the length stated in the request, but no more than the bytes recorded: a length of 40 with
// 32 bytes gives 32 characters.
std::string SsidOf(const sim::Call &connect)
{
    const std::vector<std::uint8_t> &bytes = connect.request.ssid;
    return std::string(bytes.begin(), bytes.begin() + std::min<std::size_t>(connect.request.ssid_length, bytes.size()));
}

// Counts waits of exactly 1000 ms, each comparison adding 0 or 1: the waits 1000, 50 and 1000 give
// 2. Other waits show only in the total.
std::size_t PausesIn(const std::vector<std::uint32_t> &waits)
{
    std::size_t pauses = 0;
    for (const std::uint32_t wait : waits)
        pauses += wait == 1000;
    return pauses;
}

class WlanConnectTest : public SimTest {};

TEST_F(WlanConnectTest, Cases)
{
    for (const connect_cases::ConnectCase &row : connect_cases::Cases) {
        SCOPED_TRACE(row.scenario);
        // The rows share one test, so the simulator and the heap account are reset for each;
        // otherwise a row would also be charged with the requests and waits of the one before.
        sim::Reset();
        heap_account::Reset();
        sim::LoadWlanScenario(ScenarioOf(row.machine));
        Remember(row.remembered);

        const int result = Wlan_Connect(row.name);

        EXPECT_EQ(result, row.result) << row.scenario << ": expected " << row.result << ", got " << result;
        EXPECT_EQ(sim::StandardOutputText(), row.output) << row.scenario;
        const std::vector<sim::Call> requests = sim::CallsOf(sim::Op::WlanConnect);
        EXPECT_EQ(requests.size(), row.requests) << row.scenario;
        for (const sim::Call &request : requests) {
            EXPECT_EQ(SsidOf(request), row.requestedSsid) << row.scenario;
            EXPECT_EQ(request.request.mode, wlan_connection_mode_discovery_unsecure) << row.scenario;
            EXPECT_EQ(request.request.bss_type, dot11_BSS_type_infrastructure) << row.scenario;
        }
        EXPECT_EQ(PausesIn(sim::Waits()), row.pauses) << row.scenario;
        EXPECT_EQ(sim::TotalWait(), row.totalWaitMs) << row.scenario;
        EXPECT_TRUE(NothingOutstanding()) << row.scenario;

        // A negative nextResult means the row has no second call. Before that call only the log is
        // cleared: the scenario and the remembered GUID stay as the first call left them, which is
        // what the second call is meant to meet.
        if (row.nextResult >= 0) {
            sim::detail::ClearLog();
            const int next = Wlan_Connect(row.name);
            EXPECT_EQ(next, row.nextResult) << row.scenario << ", next call: expected " << row.nextResult
                                            << ", got " << next;
            EXPECT_EQ(sim::StandardOutputText(), row.nextOutput) << row.scenario << ", next call";
            EXPECT_TRUE(NothingOutstanding()) << row.scenario << ", next call";
        }
    }
}

} // namespace
