// Wlan_Connect and Wlan_Disconnect as a host sees them: results, standard output, the requests
// they make of the wireless LAN API, their waits, and that nothing is left behind.
#include <cstring>
#include <string>

#include "tests/cases/connect_cases.h"
#include "tests/cases/connect_scenario.h"
#include "src/module/buffers.h"
#include "quentar.h"
#include "tests/support/sim_test.h"

namespace {

// Drives Wlan_Connect and Wlan_Disconnect from outside against a simulated machine, and judges
// each run by its result, its printed text, the calls it made and its waits. Table rows describe a
// machine, which ScenarioOf turns into a scenario for the simulation. The table-driven tests reset
// the simulation, load the scenario, set the remembered interface text, make the call and only
// then read the log. Further tests cover a null name, the lifetime of client handles, closes that
// fail and argument slots that cannot be obtained.
sim::Scenario ScenarioOf(const connect_cases::Machine &machine)
{
    return connect_cases::ScenarioOf(machine, sim::GuidFrom(connect_cases::InterfaceGuid));
}

// The buffer is a global that outlives a call, so a test that depends on it sets it first; an
// empty text stands for nothing remembered.
void Remember(const char *guidText)
{
    std::memset(quentar::CurrentInterfaceGuid, 0, sizeof quentar::CurrentInterfaceGuid);
    std::strcpy(quentar::CurrentInterfaceGuid, guidText);
}

// Takes the name by its recorded length, not up to a zero byte, so surplus bytes would show in the
// comparison. The length is capped at the array size, which keeps a wrong length from reading past
// the end.
std::string SsidOf(const sim::Call &connect)
{
    const auto &bytes = connect.request.ssid;
    return std::string(bytes.begin(), bytes.begin() + std::min<std::size_t>(connect.request.ssidLength, bytes.size()));
}

// Looks a row up by its text, so renaming a scenario in the table breaks the tests that ask for
// it. An unknown name records a failure and still returns the first row, because a reference must
// refer to something; the test then runs on with that row.
const connect_cases::ConnectCase &CaseNamed(const char *scenario)
{
    for (const connect_cases::ConnectCase &row : connect_cases::Cases) {
        if (std::strcmp(row.scenario, scenario) == 0)
            return row;
    }
    ADD_FAILURE() << "no case \"" << scenario << "\" in the table";
    return connect_cases::Cases[0];
}

// Counts only waits of exactly 1000, adding each comparison as 0 or 1: waits of 1000, 500 and 1000
// give 2.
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
        sim::Reset();
        sim::LoadWlanScenario(ScenarioOf(row.machine));
        Remember(row.remembered);

        const int result = Wlan_Connect(row.name);

        EXPECT_EQ(result, row.result) << row.scenario << ": expected " << row.result << ", got " << result;
        EXPECT_EQ(sim::StandardOutputText(), row.output) << row.scenario;
        const std::vector<sim::Call> requests = sim::CallsOf(sim::Op::WlanConnect);
        EXPECT_EQ(requests.size(), row.requests) << row.scenario;
        // Every request of a run is checked, so a repeated one must carry the same name, mode and
        // network type as the first.
        for (const sim::Call &request : requests) {
            EXPECT_EQ(SsidOf(request), row.requestedSsid) << row.scenario;
            EXPECT_EQ(request.request.mode, wlan_connection_mode_discovery_unsecure) << row.scenario;
            EXPECT_EQ(request.request.bssType, dot11_BSS_type_infrastructure) << row.scenario;
        }
        EXPECT_EQ(PausesIn(sim::Waits()), row.pauses) << row.scenario;
        // The total also takes in waits of other lengths, which the pause count leaves out.
        EXPECT_EQ(sim::TotalWait(), row.totalWaitMs) << row.scenario;
        EXPECT_TRUE(NothingOutstanding()) << row.scenario;

        // A negative value means the row has no second call. Only the log is cleared, not the
        // whole simulation, so the next call meets the machine and the remembered interface as the
        // first call left them.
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

TEST_F(WlanConnectTest, NullNameDoesNothing)
{
    // Uses a machine on which a connection would succeed, so the empty log below comes from the
    // null name and not from a missing service.
    sim::LoadWlanScenario(ScenarioOf(CaseNamed("connected at once").machine));

    EXPECT_EQ(Wlan_Connect(nullptr), 0);

    EXPECT_TRUE(sim::Calls().empty()) << sim::Describe(sim::Calls());
    // No block at all means the name is checked before the argument slots are allocated.
    EXPECT_EQ(sim::HeapBlocksHandedOut(), 0u);
}

// The interface is listed once per call, and each handler opens and closes a client handle of its
// own: no handle is held from one handler to the next.
TEST_F(WlanConnectTest, EnumeratesOnceAndNeverSharesAHandle)
{
    const connect_cases::ConnectCase &third = CaseNamed("connected only by the third request");
    sim::LoadWlanScenario(ScenarioOf(third.machine));

    EXPECT_EQ(Wlan_Connect(third.name), 0);

    EXPECT_EQ(sim::CountOf(sim::Op::WlanEnumInterfaces), 1u);
    // Zero stands for no handle open. Opens and closes must strictly alternate: an open while this
    // is set, or a close of another value, fails.
    std::uintptr_t open = 0;
    std::size_t opened = 0;
    for (const sim::Call &call : sim::Calls()) {
        if (call.op == sim::Op::WlanOpenHandle) {
            EXPECT_EQ(open, 0u) << "a handle opened while another is still open";
            open = call.handle;
            ++opened;
        } else if (call.op == sim::Op::WlanCloseHandle) {
            EXPECT_EQ(call.handle, open) << "closed a handle that is not the one open";
            open = 0;
        }
    }
    // One handle for the enumeration, then one for each of three checks and three requests: 1 + 3
    // + 3 = 7.
    EXPECT_EQ(opened, 7u) << "EnumInterface, three checks and three requests";
    EXPECT_TRUE(NothingOutstanding());
}

// A close that answers a failure has still released the handle: it is not retried and changes no result.
TEST_F(WlanConnectTest, ClosesThatFailAreNotRetried)
{
    const connect_cases::ConnectCase &row = CaseNamed("connected by the first request");
    sim::Scenario scenario = ScenarioOf(row.machine);
    scenario.failures.push_back({sim::WlanOp::Close, 0, connect_cases::RefusalCode});
    sim::LoadWlanScenario(scenario);
    Remember(row.remembered);

    EXPECT_EQ(Wlan_Connect(row.name), row.result);

    EXPECT_EQ(sim::StandardOutputText(), row.output);
    // Equal counts mean one close per open, so a failed close was neither repeated nor a reason to
    // skip a later one.
    EXPECT_EQ(sim::CountOf(sim::Op::WlanCloseHandle), sim::CountOf(sim::Op::WlanOpenHandle));
    EXPECT_TRUE(NothingOutstanding());
}

// Without room for the five argument slots neither entry point goes further, and a slot already
// obtained is given back.
TEST(WlanEntryPointsTest, SlotsThatCannotBeObtained)
{
    const struct {
        const char *name;
        int (*call)();
        int result;
    } rows[] = {
        {"Wlan_Connect", [] { return Wlan_Connect("QUENTAR-TEST"); }, 0},
        {"Wlan_Disconnect", Wlan_Disconnect, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The slots are the first calls that can be made to fail, so the fault number is also the
        // slot number.
        for (std::uint32_t slot = 1; slot <= 5; ++slot) {
            sim::Reset();
            sim::LoadWlanScenario(ScenarioOf(CaseNamed("connected at once").machine));
            sim::InjectFault(slot, sim::Fault::Fail);

            const int result = row.call();

            EXPECT_EQ(result, row.result) << "slot " << slot << ": expected " << row.result << ", got "
                                          << result;
            // With slot 3 failing, slots 1 and 2 were handed out and nothing was requested after
            // the failure, hence 2.
            EXPECT_EQ(sim::HeapBlocksHandedOut(), slot - 1) << "slot " << slot;
            EXPECT_TRUE(sim::Calls().empty()) << "slot " << slot << "\n" << sim::Describe(sim::Calls());
            EXPECT_TRUE(NothingOutstanding()) << "slot " << slot;
        }
    }
}

class WlanDisconnectTest : public SimTest {};

// The result is 1 whether or not anything was disconnected, so the rows tell the outcomes apart by
// the requests made, the printed text and the final state of the interface.
TEST_F(WlanDisconnectTest, AlwaysOne)
{
    const struct {
        const char *row;
        connect_cases::Machine machine;
        const char *remembered;
        bool disconnectFails;
        std::size_t disconnects; // WlanDisconnect calls, on InterfaceGuid
        const char *output;
    } rows[] = {
        {"connected", {true, true, true, "QUENTAR-TEST", 500, 0}, "", false, 1, ""},
        {"not connected", {true, true, false, "QUENTAR-TEST", 500, 0}, "", false, 1, ""},
        {"the disconnection fails", {true, true, true, "QUENTAR-TEST", 500, 0}, "", true, 1, ""},
        {"service unavailable, interface remembered", {false, true, false, "QUENTAR-TEST", 500, 0},
         connect_cases::InterfaceGuid, false, 0, ""},
        {"no interface, nothing remembered", {true, false, false, "QUENTAR-TEST", 500, 0}, "", false, 0,
         "Invalid GUID \n"},
        {"the remembered interface is gone", {true, false, false, "QUENTAR-TEST", 500, 0},
         connect_cases::InterfaceGuid, false, 1, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        sim::Reset();
        sim::Scenario scenario = ScenarioOf(row.machine);
        if (row.disconnectFails)
            scenario.failures.push_back({sim::WlanOp::Disconnect, 0, connect_cases::RefusalCode});
        sim::LoadWlanScenario(scenario);
        Remember(row.remembered);

        const int result = Wlan_Disconnect();

        EXPECT_EQ(result, 1) << "expected 1, got " << result;
        EXPECT_EQ(sim::StandardOutputText(), row.output);
        // Enumeration is attempted even when an interface is already remembered; without the
        // service no handle opens, so the list is never asked for.
        EXPECT_EQ(sim::CountOf(sim::Op::WlanEnumInterfaces), row.machine.serviceAvailable ? 1u : 0u);
        // A remembered GUID is enough for a request: when the interface is no longer listed, one
        // disconnection is still sent for it, and it is the service that has to refuse.
        const std::vector<sim::Call> disconnects = sim::CallsOf(sim::Op::WlanDisconnect);
        ASSERT_EQ(disconnects.size(), row.disconnects);
        for (const sim::Call &disconnect : disconnects)
            EXPECT_EQ(disconnect.guid, connect_cases::InterfaceGuid);
        // Index 0 exists only if the machine lists an interface, and a disconnection scripted to
        // fail says nothing about the final state, so both kinds of row are left out.
        if (row.machine.interfaceListed && !row.disconnectFails) {
            EXPECT_EQ(sim::WlanService().StateOf(0), wlan_interface_state_disconnected);
        }
        // Unlike a connection, a disconnection is sent without pausing or polling for its effect.
        EXPECT_TRUE(sim::Waits().empty());
        EXPECT_TRUE(NothingOutstanding());
    }
}

} // namespace
