// Every faultable call of a Wlan_Connect and a Wlan_Disconnect run, failed and thrown from in turn:
// whichever way the call is left, nothing it obtained is still held and nothing is released twice.
#include <cstring>
#include <string>

#include "src/module/buffers.h"
#include "quentar.h"
#include "tests/support/sim_test.h"

namespace {

// A fresh process on a machine with two interfaces, the first refusing to convert, the second
// connecting after the first request: enumeration, both kinds of check, a request and the pause all
// take part.
void LoadMachine()
{
    sim::Scenario scenario;
    sim::InterfaceSpec refused;
    refused.guid = sim::GuidFrom("11111111-2222-3333-4444-555555555555");
    sim::InterfaceSpec wireless;
    wireless.guid = sim::GuidFrom("6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f");
    wireless.connectDelayMs = 500;
    scenario.interfaces = {refused, wireless};
    scenario.networksInRange = {"QUENTAR-TEST"};
    sim::LoadWlanScenario(scenario);
    sim::RefuseToConvert(refused.guid);
    std::memset(quentar::CurrentInterfaceGuid, 0, sizeof quentar::CurrentInterfaceGuid);
}

// The first faultable calls of either entry point: its five argument slots.
constexpr std::uint32_t SlotAllocations = 5;

struct EntryPointRun {
    const char *name;
    int (*call)();
    int resultWhenFailing[2]; // the results a failing run may give
};

int Connect()
{
    return Wlan_Connect("QUENTAR-TEST");
}

const EntryPointRun Runs[] = {
    {"Wlan_Connect", Connect, {0, 1}},
    {"Wlan_Disconnect", Wlan_Disconnect, {1, 1}},
};

std::uint32_t FaultableCallsOf(const EntryPointRun &run)
{
    sim::Reset();
    LoadMachine();
    run.call();
    return sim::FaultableCalls();
}

class WlanFaultsTest : public SimTest {};

TEST_F(WlanFaultsTest, EveryFaultableCallFailed)
{
    for (const EntryPointRun &run : Runs) {
        const std::uint32_t calls = FaultableCallsOf(run);
        ASSERT_GT(calls, 10u) << run.name;
        for (std::uint32_t n = 1; n <= calls; ++n) {
            sim::Reset();
            LoadMachine();
            sim::InjectFault(n, sim::Fault::Fail);

            const int result = run.call();

            const std::string row = std::string(run.name) + ", call " + std::to_string(n) + " of " +
                                    std::to_string(calls) + " failing";
            EXPECT_TRUE(result == run.resultWhenFailing[0] || result == run.resultWhenFailing[1])
                << row << ": got " << result;
            EXPECT_TRUE(NothingOutstanding()) << row << "\n" << sim::Describe(sim::Calls());
        }
    }
}

TEST_F(WlanFaultsTest, EveryFaultableCallThrown)
{
    for (const EntryPointRun &run : Runs) {
        const std::uint32_t calls = FaultableCallsOf(run);
        for (std::uint32_t n = 1; n <= calls; ++n) {
            sim::Reset();
            LoadMachine();
            sim::InjectFault(n, sim::Fault::Throw);

            bool thrown = false;
            try {
                run.call();
            } catch (const sim::InjectedFault &) {
                thrown = true;
            }

            const std::string row = std::string(run.name) + ", call " + std::to_string(n) + " of " +
                                    std::to_string(calls) + " throwing";
            // The free store answers null instead of throwing.
            EXPECT_EQ(thrown, n > SlotAllocations) << row;
            EXPECT_TRUE(NothingOutstanding()) << row << "\n" << sim::Describe(sim::Calls());
        }
    }
}

} // namespace
