// Any answers the adapter's driver may give a measurement: byte counts, written bytes, reported
// counts and failures per query, on whichever of the supported devices opens first. The value written to
// *result is the one the measuring rule gives for the same answers (or *result is untouched when no
// adapter opens), the trace and the requests are as the rule says, and nothing is left open.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "quentar.h"
#include "src/platform/little_endian.h"
#include "tests/support/rssi_rule.h"
#include "sim/native/sim.h"

namespace {

namespace mc = measurement_cases;

constexpr int Untouched = 0x5eed;
constexpr std::size_t MaxAnswers = 17;
constexpr std::size_t MaxAnswerBytes = 64;

std::vector<sim::Answer> ConsumeAnswers(FuzzedDataProvider &in)
{
    std::vector<sim::Answer> answers(in.ConsumeIntegralInRange<std::size_t>(0, MaxAnswers));
    for (sim::Answer &answer : answers) {
        answer.fail = in.ConsumeBool();
        if (in.ConsumeBool())
            answer.reported = in.ConsumeIntegral<std::uint32_t>();
        answer.bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, MaxAnswerBytes));
    }
    return answers;
}

void Require(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "driver_answers_fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    sim::Reset();
    const auto listed = in.ConsumeIntegral<std::uint8_t>();
    const auto opens = in.ConsumeIntegral<std::uint8_t>();
    const bool listFails = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    const auto antenna = in.ConsumeIntegral<std::uint16_t>();
    const bool rejectSets = in.ConsumeBool();
    const std::vector<sim::Answer> unused = ConsumeAnswers(in);
    const std::vector<sim::Answer> samples = ConsumeAnswers(in);

    // A bit of `listed` and of `opens` for each device; the listed device that opens and comes
    // first in the library's table is measured.
    static_assert(mc::DeviceProcedureCount <= 8, "one bit a device");
    const mc::DeviceProcedure *measured = nullptr;
    int measuredAdapter = -1;
    for (int device = 0; device < mc::DeviceProcedureCount; ++device) {
        if ((listed >> device & 1) == 0)
            continue;
        const mc::DeviceProcedure &procedure = mc::DeviceProcedures[device];
        const bool open = (opens >> device & 1) != 0;
        const int adapter = sim::AddAdapter(procedure.deviceId);
        sim::ListDevice(sim::PciDeviceName(procedure.deviceId), open ? std::optional<int>(adapter) : std::nullopt);
        sim::AdapterAt(adapter)
            .Answers(mc::Oid80211Rssi, unused)
            .Answers(procedure.sampleOid, samples)
            .RejectSets(rejectSets);
        if (open && !listFails && (measured == nullptr || procedure.index < measured->index)) {
            measured = &procedure;
            measuredAdapter = adapter;
        }
    }
    sim::FailDeviceList(listFails);

    int result = Untouched;
    Require(GetAntRSSI(antenna, &result) == 1, "returned 1");

    Require(sim::OpenHandles() == 0 && sim::BadCloses() == 0, "adapter handle closed once");
    Require(sim::HeapBlocksOutstanding() == 0 && sim::HeapBadFrees() == 0, "heap blocks given back once");
    Require(sim::StandardOutputText().empty(), "nothing on standard output");
    Require(sim::StandardErrorText() == (listFails ? "error: Query device list\nerror: Query device list\n"
                                                     "error: Query device list\n"
                                                   : ""),
            "standard error");
    Require(sim::CountOf(sim::Op::CloseHandle) == (measured == nullptr ? 0u : 1u), "closes");
    if (measured == nullptr) {
        Require(result == Untouched, "*result untouched");
        Require(sim::CountOf(sim::Op::DeviceIoControl) == 0 && sim::DebugLines().empty(), "no request, no trace");
        return 0;
    }

    Require(result == rssi_rule::Expected(*measured, antenna, samples), "*result as the rule gives it");
    Require(sim::DebugLines() == rssi_rule::ExpectedTrace(*measured, samples), "trace");
    const std::vector<std::uint32_t> oids = rssi_rule::ExpectedOids(*measured);
    const std::vector<sim::Call> requests = sim::CallsOf(sim::Op::DeviceIoControl);
    Require(requests.size() == oids.size(), "request count");
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const std::vector<std::uint8_t> &input = requests[i].input;
        Require(input.size() == 4, "4 input bytes");
        Require(ReadLittleEndian32(input.data()) == oids[i], "OID order");
    }
    const std::uint32_t selection = !rssi_rule::SelectsAntenna(*measured) || rejectSets ? 0 : antenna == 0 ? 1 : 2;
    Require(sim::AdapterAt(measuredAdapter).SelectedAntenna() == selection, "antenna selection");
    return 0;
}
