// A shift and more in one process, on the virtual clock: measurements across the supported devices with
// the driver's answers changing from one call to the next (short, failed and extreme answers among
// them, now and then a failing or throwing platform call), then connect/disconnect cycles on changing
// scenarios (networks coming up late or never, failing polls, refused requests, the service failing
// and recovering). After every call nothing is outstanding, a measured value is the one the measuring
// rule gives, and standard output is made of the documented lines. Prints its figures; exits 1 at
// the first fault. Usage: soak [measurements [cycles [seed]]]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/connect_output.h"
#include "quentar.h"
#include "tests/support/rssi_rule.h"
#include "tests/support/sim_test.h"

namespace {

namespace mc = measurement_cases;

constexpr char TestNetwork[] = "QUENTAR-TEST";
constexpr char WirelessGuid[] = "6c2d4f8a-1b3e-4c5d-9e7f-0a1b2c3d4e5f";
constexpr char RefusedGuid[] = "11111111-2222-3333-4444-555555555555";
constexpr char OtherGuid[] = "22222222-3333-4444-5555-666666666666";
constexpr int Untouched = static_cast<int>(0xdeadbeef);
constexpr int CyclesPerScenario = 10;
// A request for a network in range that connects within this delay is seen by a later check.
constexpr std::uint32_t LatestSeenDelayMs = 1900;
// ERROR_GEN_FAILURE, ERROR_SERVICE_NOT_ACTIVE, ERROR_INVALID_STATE, RPC_S_SERVER_UNAVAILABLE
constexpr std::uint32_t ServiceFailures[] = {31, 1062, 5023, 1722};
// Statuses of the library's own (not connected, answer size, bad argument) and of the service's
// (invalid handle, no memory, not supported, not found).
constexpr std::uint32_t LibraryAndServiceCodes[] = {1, 13, 87, 6, 8, 50, 1168};

std::mt19937 rng;

int Pick(int from, int to)
{
    return std::uniform_int_distribution<int>(from, to)(rng);
}

bool OneIn(int n)
{
    return Pick(1, n) == 1;
}

struct Figures {
    std::uint64_t measurements[mc::DeviceProcedureCount] = {};
    std::uint64_t unmeasured = 0;
    std::uint64_t requests = 0;
    std::uint64_t oddAnswers = 0;
    std::uint64_t faults = 0;
    std::uint64_t platformCalls = 0;
    std::uint64_t heapBlocks = 0;
    std::uint64_t cycles = 0;
    std::uint64_t scenarios = 0;
    std::uint64_t connected = 0;
    std::uint64_t predicted = 0;
    std::uint64_t clientHandles = 0;
    std::uint64_t apiBlocks = 0;
    std::uint64_t rpcStrings = 0;
} figures;

[[noreturn]] void Fail(const std::string &what)
{
    std::fprintf(stderr, "soak: %s\n%s", what.c_str(), sim::Describe(sim::Calls()).c_str());
    std::exit(1);
}

void CheckNothingOutstanding(const std::string &when)
{
    const ::testing::AssertionResult nothing = NothingOutstanding();
    if (!nothing)
        Fail(when + ": " + nothing.message());
}

// Heap blocks handed out since the machine was reset, as far as counted.
std::size_t heapSeen = 0;

// Ends one call's log: its calls counted, then forgotten so that the run's memory stays flat.
void EndCall()
{
    figures.platformCalls += sim::Calls().size();
    figures.requests += sim::CountOf(sim::Op::DeviceIoControl);
    figures.rpcStrings += sim::CountOf(sim::Op::RpcStringFreeA);
    figures.heapBlocks += sim::HeapBlocksHandedOut() - heapSeen;
    heapSeen = sim::HeapBlocksHandedOut();
    sim::detail::ClearLog();
}

// An answer to `oid`, mostly a plausible one; now and then a short, failed, over-reported or extreme
// one. The receive statistics carry both chains, the other OIDs one value.
sim::Answer ChangingAnswer(std::uint32_t oid)
{
    const bool record = oid == mc::OidRxStats;
    const std::int32_t chain0 = Pick(-20, 60), chain1 = Pick(-20, 60);
    sim::Answer answer = record ? sim::RxStats(chain0, chain1) : sim::Value(chain0);
    switch (Pick(0, 15)) {
    case 0:
        answer = sim::Failure();
        break;
    case 1:
        answer = sim::Failure(static_cast<std::uint32_t>(answer.bytes.size()));
        break;
    case 2:
        answer.bytes.resize(static_cast<std::size_t>(Pick(0, static_cast<int>(answer.bytes.size()) - 1)));
        break;
    case 3:
        answer = sim::WithReported(answer, static_cast<std::uint32_t>(rng()));
        break;
    case 4:
        answer = record ? sim::RxStats(OneIn(2) ? INT32_MAX : INT32_MIN, INT32_MIN)
                        : sim::Value(OneIn(2) ? INT32_MAX : INT32_MIN);
        break;
    case 5:
        answer.bytes.resize(answer.bytes.size() + 8, 0xA5);
        break;
    default:
        return answer;
    }
    ++figures.oddAnswers;
    return answer;
}

std::string NameBytes(const std::string &name)
{
    return name + '\0';
}

void Measurements(int count)
{
    sim::Reset();
    heapSeen = 0;
    int adapters[mc::DeviceProcedureCount];
    for (int device = 0; device < mc::DeviceProcedureCount; ++device) {
        const std::uint16_t deviceId = mc::DeviceProcedures[device].deviceId;
        adapters[device] = sim::AddAdapter(deviceId);
        sim::ListDevice(sim::PciDeviceName(deviceId), adapters[device]);
        sim::ListDevice(sim::PciDeviceName(deviceId, "4&dead&0&00E1"));
    }
    for (int i = 0; i < count; ++i) {
        const std::string when = "measurement " + std::to_string(i + 1);
        // The devices present now: one measured device, maybe behind a name that does not open, and
        // maybe devices later in the table; or none at all, or a list that cannot be read.
        const int device = Pick(0, mc::DeviceProcedureCount - 1);
        const mc::DeviceProcedure &procedure = mc::DeviceProcedures[device];
        const bool noAdapter = OneIn(40);
        sim::FailDeviceList(OneIn(60));
        std::string list = NameBytes("C:") + NameBytes("COM1");
        if (!noAdapter) {
            if (OneIn(4))
                list += NameBytes(sim::PciDeviceName(procedure.deviceId, "4&dead&0&00E1"));
            list += NameBytes(sim::PciDeviceName(procedure.deviceId));
            for (const mc::DeviceProcedure &other : mc::DeviceProcedures) {
                if (other.index > procedure.index && OneIn(2))
                    list += NameBytes(sim::PciDeviceName(other.deviceId));
            }
        }
        sim::SetRawDeviceList(list + '\0');

        std::vector<sim::Answer> samples;
        for (int s = 0; s < mc::Samples; ++s)
            samples.push_back(ChangingAnswer(procedure.sampleOid));
        sim::AdapterAt(adapters[device])
            .Answers(procedure.sampleOid, samples)
            .Answers(mc::Oid80211Rssi, {ChangingAnswer(mc::Oid80211Rssi)})
            .RejectSets(OneIn(20));

        // Now and then one platform call of the measurement fails or throws.
        const bool faulted = OneIn(25);
        if (faulted) {
            sim::InjectFault(static_cast<std::uint32_t>(Pick(1, 40)), OneIn(2) ? sim::Fault::Fail : sim::Fault::Throw);
            ++figures.faults;
        }
        const auto antenna = static_cast<std::uint16_t>(OneIn(3) ? rng() : Pick(0, 1));
        int result = Untouched;
        int returned = 1;
        try {
            returned = GetAntRSSI(antenna, &result);
        } catch (const sim::InjectedFault &) {
        }
        const bool wentOff = faulted && sim::LastFaultOutcome() != sim::FaultOutcome::Pending;
        sim::InjectFault(0, sim::Fault::Fail);

        CheckNothingOutstanding(when);
        if (returned != 1)
            Fail(when + ": returned " + std::to_string(returned));
        const bool measured = !noAdapter && sim::CountOf(sim::Op::CloseHandle) == 1;
        if (!wentOff) {
            const bool listRead = sim::CallsOf(sim::Op::QueryDosDeviceA).front().result != 0;
            const int expected = noAdapter || !listRead ? Untouched : rssi_rule::Expected(procedure, antenna, samples);
            if (result != expected)
                Fail(when + ": *result expected " + std::to_string(expected) + ", got " + std::to_string(result));
        }
        if (measured)
            ++figures.measurements[device];
        else
            ++figures.unmeasured;
        EndCall();
        sim::SetRawDeviceList("");
    }
}

struct Plan {
    sim::Scenario scenario;
    bool predictable; // no scripted failure: the result follows from the state and the delay
};

Plan NextScenario()
{
    Plan plan{{}, true};
    sim::Scenario &scenario = plan.scenario;
    sim::InterfaceSpec wireless;
    wireless.guid = sim::GuidFrom(WirelessGuid);
    wireless.initialState = OneIn(5) ? wlan_interface_state_connected : wlan_interface_state_disconnected;
    static const std::uint32_t delays[] = {0, 300, 1000, 1500, 1900, 2000, 2500, 7000};
    wireless.connectDelayMs = delays[Pick(0, 7)];
    scenario.networksInRange = {OneIn(8) ? "Production-Line-AP" : TestNetwork};
    const int kind = Pick(0, 9);
    if (kind == 0 || kind == 1) {
        // A second interface listed first, refusing to convert or not.
        sim::InterfaceSpec other;
        other.guid = sim::GuidFrom(kind == 0 ? RefusedGuid : OtherGuid);
        scenario.interfaces.push_back(other);
    }
    if (kind != 2)
        scenario.interfaces.push_back(wireless);
    auto fail = [&](sim::WlanOp op, int first, int last) {
        const std::uint32_t code = ServiceFailures[Pick(0, 3)];
        for (int nth = first; nth <= last; ++nth)
            scenario.failures.push_back({op, static_cast<std::uint32_t>(nth), code});
        plan.predictable = false;
    };
    switch (kind) {
    case 3: // failing polls
        fail(sim::WlanOp::Query, Pick(1, 10), Pick(10, 25));
        break;
    case 4: // the service failing, then recovering
        fail(sim::WlanOp::Open, 1, Pick(1, 12));
        break;
    case 5: // refused requests
        fail(sim::WlanOp::Connect, 1, Pick(1, 4));
        break;
    case 6: // listing and disconnecting failing now and then
        fail(sim::WlanOp::Enum, Pick(1, 3), Pick(3, 6));
        fail(sim::WlanOp::Disconnect, Pick(1, 5), Pick(5, 8));
        break;
    case 7: // closes answering failures, having released the handle
        fail(sim::WlanOp::Close, Pick(1, 10), Pick(10, 40));
        break;
    case 8: // the service away for the whole scenario
        scenario.serviceAvailable = OneIn(2);
        plan.predictable = scenario.serviceAvailable;
        break;
    default:
        break;
    }
    if (OneIn(30)) {
        scenario.stateAnswerSize = static_cast<DWORD>(Pick(0, 8));
        plan.predictable = plan.predictable && scenario.stateAnswerSize == 4;
    }
    return plan;
}

// The documented timing: a check polls for one second and a request is followed by a one-second
// pause, so a request connects in time for a later check when its delay is within 1.9 s.
int PredictedConnect(const Plan &plan, std::size_t wirelessIndex)
{
    if (plan.scenario.interfaces.size() <= wirelessIndex)
        return 0;
    if (sim::WlanService().StateOf(wirelessIndex) == wlan_interface_state_connected)
        return 1;
    const sim::InterfaceSpec &wireless = plan.scenario.interfaces[wirelessIndex];
    const bool inRange = plan.scenario.networksInRange.front() == TestNetwork;
    return inRange && wireless.connectDelayMs <= LatestSeenDelayMs ? 1 : 0;
}

void AddAccount()
{
    const sim::Accounting account = sim::WlanAccount();
    figures.clientHandles += account.handlesOpened;
    figures.apiBlocks += account.memoryHandedOut;
}

void Cycles(int count)
{
    sim::Reset();
    heapSeen = 0;
    sim::RefuseToConvert(sim::GuidFrom(RefusedGuid));
    const std::set<std::string> guidTexts = {"", WirelessGuid, OtherGuid};
    std::set<std::uint32_t> failures(std::begin(LibraryAndServiceCodes), std::end(LibraryAndServiceCodes));
    failures.insert(std::begin(ServiceFailures), std::end(ServiceFailures));
    Plan plan;
    for (int i = 0; i < count; ++i) {
        const std::string when = "cycle " + std::to_string(i + 1);
        if (i % CyclesPerScenario == 0) {
            AddAccount();
            plan = NextScenario();
            sim::LoadWlanScenario(plan.scenario);
            ++figures.scenarios;
        }
        const std::size_t wirelessIndex = plan.scenario.interfaces.size() - 1;
        const int predicted = plan.predictable ? PredictedConnect(plan, wirelessIndex) : -1;

        const int connected = Wlan_Connect(TestNetwork);
        const std::string wrong =
            connect_output::Reader(sim::StandardOutputText(), guidTexts, failures).Connect(connected);
        if (!wrong.empty())
            Fail(when + ", Wlan_Connect: " + wrong);
        if (predicted >= 0 && connected != predicted)
            Fail(when + ", Wlan_Connect: expected " + std::to_string(predicted) + ", got " + std::to_string(connected));
        CheckNothingOutstanding(when + ", Wlan_Connect");
        figures.connected += connected;
        figures.predicted += predicted >= 0;
        EndCall();

        if (Wlan_Disconnect() != 1)
            Fail(when + ", Wlan_Disconnect: expected 1");
        const std::string text = sim::StandardOutputText();
        const std::string wrongText = connect_output::Reader(text, guidTexts, failures).Disconnect();
        if (!wrongText.empty())
            Fail(when + ", Wlan_Disconnect: " + wrongText);
        CheckNothingOutstanding(when + ", Wlan_Disconnect");
        EndCall();
        ++figures.cycles;
    }
    AddAccount();
}

} // namespace

int main(int argc, char **argv)
{
    const int measurements = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int cycles = argc > 2 ? std::atoi(argv[2]) : 10000;
    rng.seed(argc > 3 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 0)) : 20261218u);

    Measurements(measurements);
    const std::uint64_t measuringMs = sim::NowMs();
    std::printf("soak: %d measurements:", measurements);
    for (int device = 0; device < mc::DeviceProcedureCount; ++device)
        std::printf(" %llu on 0x%04X,", static_cast<unsigned long long>(figures.measurements[device]),
                    static_cast<unsigned>(mc::DeviceProcedures[device].deviceId));
    std::printf(" %llu without an adapter\n", static_cast<unsigned long long>(figures.unmeasured));
    std::printf("soak: %llu driver requests, %llu odd answers, %llu platform faults injected, "
                "%llu heap blocks taken and given back\n",
                static_cast<unsigned long long>(figures.requests), static_cast<unsigned long long>(figures.oddAnswers),
                static_cast<unsigned long long>(figures.faults), static_cast<unsigned long long>(figures.heapBlocks));
    figures.heapBlocks = 0;

    Cycles(cycles);
    std::printf("soak: %llu connect/disconnect cycles on %llu scenarios: %llu connected, %llu results predicted "
                "and met\n",
                static_cast<unsigned long long>(figures.cycles), static_cast<unsigned long long>(figures.scenarios),
                static_cast<unsigned long long>(figures.connected),
                static_cast<unsigned long long>(figures.predicted));
    std::printf("soak: %llu client handles opened and closed, %llu API blocks, %llu RPC strings and %llu heap "
                "blocks given back\n",
                static_cast<unsigned long long>(figures.clientHandles),
                static_cast<unsigned long long>(figures.apiBlocks),
                static_cast<unsigned long long>(figures.rpcStrings),
                static_cast<unsigned long long>(figures.heapBlocks));
    std::printf("soak: %llu platform calls, %.1f hours on the virtual clock, nothing left outstanding\n",
                static_cast<unsigned long long>(figures.platformCalls),
                static_cast<double>(measuringMs + sim::NowMs()) / 3600000.0);
    return 0;
}
