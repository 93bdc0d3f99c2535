// Any answers the wireless LAN service may give the connection entry points: interface lists of any
// length with any GUIDs (some refusing to convert), descriptions and states, state answers of any
// size, networks coming up after any delay, scripted failures of any operation, and one platform
// call failing or throwing. After every
// call nothing is outstanding, the result is one of the documented ones, standard output is made of
// the documented lines only, and every connection request carries the name cut to 32 bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "tests/support/connect_output.h"
#include "src/module/buffers.h"
#include "quentar.h"
#include "sim/native/sim.h"

namespace {

constexpr char TestNetwork[] = "QUENTAR-TEST";
constexpr std::size_t MaxInterfaces = 12;
constexpr std::size_t MaxStates = 4;
constexpr std::size_t MaxFailures = 6;
constexpr std::size_t MaxCalls = 4;
constexpr std::size_t SsidBytes = 32;
constexpr std::size_t Slots = 5;
constexpr std::uint32_t MaxFaultAt = 160;
// What the service itself answers besides success: not found, invalid handle, service not active,
// invalid parameter, not supported, not enough memory; the library's own answer-size verdict; and
// the failure of an injected fault.
constexpr std::uint32_t ServiceCodes[] = {1168, 6, 1062, 87, 50, 8, 13, sim::InjectedWlanFailure};

void Require(bool holds, const std::string &what)
{
    if (holds)
        return;
    std::fprintf(stderr, "wlan_service_fuzz: %s\n", what.c_str());
    std::abort();
}

// Mostly one of the states the API defines, now and then any value.
std::int32_t ConsumeState(FuzzedDataProvider &in)
{
    return in.ConsumeIntegralInRange<int>(0, 9) < 9 ? in.ConsumeIntegralInRange<std::int32_t>(0, 7)
                                                   : in.ConsumeIntegral<std::int32_t>();
}

GUID ConsumeGuid(FuzzedDataProvider &in)
{
    GUID guid{};
    const std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(sizeof guid);
    if (!bytes.empty())
        std::memcpy(&guid, bytes.data(), bytes.size());
    return guid;
}

void RequireNothingOutstanding(const std::string &when)
{
    const sim::Accounting account = sim::WlanAccount();
    Require(account.handlesOpen == 0 && account.memoryOutstanding == 0 && account.badReleases == 0,
            when + ": wireless LAN handles and memory given back once");
    Require(sim::RpcStringsOutstanding() == 0 && sim::RpcBadFrees() == 0, when + ": RPC strings freed once");
    Require(sim::HeapBlocksOutstanding() == 0 && sim::HeapBadFrees() == 0, when + ": heap blocks given back once");
}

// Every request names the network by the first 32 bytes of `name`, the rest of the field zero.
void RequireRequestsCarry(const std::string &name)
{
    const std::size_t length = std::min(std::strlen(name.c_str()), SsidBytes);
    decltype(sim::ConnectRequest::ssid) expected = {};
    std::memcpy(expected.data(), name.c_str(), length);
    for (const sim::Call &call : sim::CallsOf(sim::Op::WlanConnect))
        Require(call.request.ssidLength == length && call.request.ssid == expected, "requested network name");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    sim::Reset();
    sim::Scenario scenario;
    std::set<std::string> guidTexts = {""};
    std::set<std::uint32_t> failures(std::begin(ServiceCodes), std::end(ServiceCodes));

    scenario.serviceAvailable = in.ConsumeIntegralInRange<int>(0, 7) != 0;
    std::vector<GUID> refused;
    const std::size_t interfaces = in.ConsumeIntegralInRange<std::size_t>(0, MaxInterfaces);
    for (std::size_t i = 0; i < interfaces; ++i) {
        sim::InterfaceSpec wlanInterface;
        wlanInterface.guid = ConsumeGuid(in);
        wlanInterface.initialState = ConsumeState(in);
        wlanInterface.states.resize(in.ConsumeIntegralInRange<std::size_t>(0, MaxStates));
        for (std::int32_t &state : wlanInterface.states)
            state = ConsumeState(in);
        wlanInterface.connectDelayMs = in.ConsumeIntegralInRange<std::uint32_t>(0, 6000);
        wlanInterface.description = in.ConsumeRandomLengthString(300);
        if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
            refused.push_back(wlanInterface.guid);
        guidTexts.insert(sim::GuidText(wlanInterface.guid));
        scenario.interfaces.push_back(wlanInterface);
    }
    const std::string name = in.ConsumeBool() ? std::string(TestNetwork) : in.ConsumeRandomLengthString(48);
    scenario.networksInRange = {TestNetwork};
    if (in.ConsumeBool())
        scenario.networksInRange.push_back(name);
    const std::size_t rules = in.ConsumeIntegralInRange<std::size_t>(0, MaxFailures);
    for (std::size_t i = 0; i < rules; ++i) {
        const auto op = static_cast<sim::WlanOp>(in.ConsumeIntegralInRange<int>(0, static_cast<int>(sim::WlanOp::Count) - 1));
        const auto nth = in.ConsumeIntegralInRange<std::uint32_t>(0, 8);
        const auto code = in.ConsumeIntegral<std::uint32_t>();
        scenario.failures.push_back({op, nth, code});
        failures.insert(code);
    }
    scenario.stateAnswerSize = in.ConsumeBool() ? 4 : in.ConsumeIntegralInRange<DWORD>(0, 64);
    sim::LoadWlanScenario(scenario);
    for (const GUID &guid : refused)
        sim::RefuseToConvert(guid);

    // A fresh process remembers no interface; one that ran before remembers some GUID string.
    std::memset(quentar::CurrentInterfaceGuid, 0, sizeof quentar::CurrentInterfaceGuid);
    if (in.ConsumeBool()) {
        const std::string remembered = sim::GuidText(ConsumeGuid(in));
        std::memcpy(quentar::CurrentInterfaceGuid, remembered.c_str(), remembered.size());
        guidTexts.insert(remembered);
    }

    // Now and then one platform call (the RPC runtime's and the free store's among them) fails or
    // throws; 0 arms none.
    const auto faultAt = in.ConsumeIntegralInRange<std::uint32_t>(0, MaxFaultAt);
    sim::InjectFault(faultAt, in.ConsumeBool() ? sim::Fault::Throw : sim::Fault::Fail);

    const std::size_t calls = in.ConsumeIntegralInRange<std::size_t>(1, MaxCalls);
    for (std::size_t i = 0; i < calls; ++i) {
        sim::detail::ClearLog();
        const bool connect = in.ConsumeBool();
        const std::string when = std::string(connect ? "Wlan_Connect" : "Wlan_Disconnect") + " call " +
                                 std::to_string(i + 1);
        const bool armed = sim::LastFaultOutcome() == sim::FaultOutcome::Pending && faultAt != 0;
        const std::size_t blocksBefore = sim::HeapBlocksHandedOut();
        int result = -1;
        bool thrown = false;
        try {
            result = connect ? Wlan_Connect(name.c_str()) : Wlan_Disconnect();
        } catch (const sim::InjectedFault &) {
            thrown = true;
        }
        RequireNothingOutstanding(when);
        if (thrown)
            continue;
        const std::string text = sim::StandardOutputText();
        // Without its five slots an entry point gives up before any call of the API.
        const bool noSlots = armed && sim::LastFaultOutcome() == sim::FaultOutcome::Failed &&
                             sim::HeapBlocksHandedOut() - blocksBefore < Slots;
        if (noSlots) {
            Require(text.empty() && sim::CountOf(sim::Op::WlanOpenHandle) == 0 && result == (connect ? 0 : 1),
                    when + ": without its slots, nothing done");
            continue;
        }
        // A failed write leaves its text out, so only the result is known.
        if (armed && sim::LastFaultOutcome() == sim::FaultOutcome::Failed) {
            Require(connect ? result == 0 || result == 1 : result == 1, when + ": a documented result");
            continue;
        }
        std::string wrong;
        if (connect) {
            wrong = connect_output::Reader(text, guidTexts, failures).Connect(result);
            RequireRequestsCarry(name);
        } else {
            Require(result == 1, when + ": returned 1");
            wrong = connect_output::Reader(text, guidTexts, failures).Disconnect();
        }
        Require(wrong.empty(), when + ": " + wrong + "\n" + sim::Describe(sim::Calls()));
        Require(sim::StandardErrorText().empty() && sim::DebugLines().empty(), when + ": only standard output");
    }
    return 0;
}
