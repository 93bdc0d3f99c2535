// GetAntRSSI as a host sees it: the value written, the requests sent to the driver and their order,
// the waits, the debugger trace, and the adapter handle closed before it returns.
#include <cstdint>
#include <string>
#include <vector>

#include "cases/measurement_cases.h"
#include "adapter/supported_devices.h"
#include "cases/measurement_expect.h"
#include "frame/buffers.h"
#include "measure/antenna_rssi.h"
#include "quentar.h"
#include "set_record.h"
#include "sim_test.h"

namespace {

namespace CallOrder = measurement_cases::CallOrder;
using measurement_cases::DeviceProcedure;
using measurement_cases::MeasurementCase;
using measurement_cases::Queries;
using measurement_cases::Samples;

// Preset into the result before a call, so a value written by GetAntRSSI can be told from one left
// alone. The cast turns 0xdeadbeef into a negative int, -559038737, far from the dBm figures that
// these tests expect.
constexpr int Marker = static_cast<int>(0xdeadbeef);

// Taking the array by reference keeps its length in the type: std::begin and std::end need that,
// and an array of any other length does not compile.
std::vector<std::int32_t> Values(const std::int32_t (&values)[Samples])
{
    return {std::begin(values), std::end(values)};
}

// Makes one driver answer per sample, in table order. LoadMachine scripts these for each antenna
// separately, while the receive statistics take the plain numbers from Values for both chains in
// one call.
std::vector<sim::Answer> AnswersOf(const std::int32_t (&values)[Samples])
{
    std::vector<sim::Answer> answers;
    for (const std::int32_t value : values)
        answers.push_back(sim::Value(value));
    return answers;
}

// One adapter of the row's device, its driver answering as the row says.
void LoadMachine(const MeasurementCase &row, const DeviceProcedure &procedure)
{
    const int id = sim::AddAdapter(row.deviceId);
    sim::ListDevice("C:");
    sim::ListDevice(sim::PciDeviceName(row.deviceId), id);
    sim::Adapter &driver = sim::AdapterAt(id);
    driver.RejectSets(row.rejectSelection);
    // A row whose queries fail gets the same failure on all three object identifiers, so it fails
    // whichever one the device's procedure asks for. The row's chain values are not loaded in that
    // case, because the function returns first.
    if (row.queries != Queries::Answer) {
        // A failure can still report a byte count. Queries::Fail reports 0, and the other failing
        // kind reports the full sampleLength, which shows whether the library goes by the call's
        // status or by the count.
        const std::uint32_t reported = row.queries == Queries::Fail ? 0 : procedure.sampleLength;
        for (const std::uint32_t oid : {measurement_cases::OidAntennaRssi, measurement_cases::OidRxStats,
                                        measurement_cases::Oid80211Rssi})
            driver.Answers(oid, {sim::Failure(reported)});
        return;
    }
    // Answered with -58 for each answering row, whichever query the procedure samples; the row's
    // chain values play no part in it.
    driver.Answers(measurement_cases::Oid80211Rssi, {sim::Value(-58)});
    // The driver numbers antennas from 1, so chain0 belongs to antenna 1 and chain1 to antenna 2,
    // whereas GetAntRSSI takes 0 for the first.
    if (procedure.sampleOid == measurement_cases::OidAntennaRssi) {
        driver.AnswersForAntenna(measurement_cases::OidAntennaRssi, 1, AnswersOf(row.chain0));
        driver.AnswersForAntenna(measurement_cases::OidAntennaRssi, 2, AnswersOf(row.chain1));
    } else {
        driver.RxStatsSamples(Values(row.chain0), Values(row.chain1));
    }
}

// The calls from the open on, in the letters of CallOrder, the open itself left out.
std::string CallPattern()
{
    std::string pattern;
    // Latches at the first CreateFileA that gave a non-zero handle and stays set. Calls made while
    // looking for the device, failed opens included, therefore leave no letter in the pattern.
    bool opened = false;
    for (const sim::Call &call : sim::Calls()) {
        opened = opened || (call.op == sim::Op::CreateFileA && call.handle != 0);
        if (!opened)
            continue;
        switch (call.op) {
        case sim::Op::DeviceIoControl: pattern += CallOrder::Request; break;
        case sim::Op::Sleep: pattern += CallOrder::Wait; break;
        case sim::Op::OutputDebugStringA: pattern += CallOrder::Trace; break;
        case sim::Op::CloseHandle: pattern += CallOrder::Close; break;
        case sim::Op::CreateFileA: break;
        // A call of a kind the procedures do not plan for becomes a question mark instead of being
        // dropped, so the comparison with ExpectedOrder shows it.
        default: pattern += '?'; break;
        }
    }
    return pattern;
}

// Clamps a 64-bit value to the 32-bit range before narrowing it. A sample of INT32_MIN less 96
// lies below the range and comes back as INT32_MIN instead of wrapping to a large positive number.
std::int32_t Saturated(std::int64_t value)
{
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

// What each sample array holds afterwards: the answers as received, or the chain's value - 96.
std::vector<std::int32_t> ExpectedSamples(const MeasurementCase &row, const DeviceProcedure &procedure, int chain)
{
    const bool answered = row.queries == Queries::Answer;
    // GetAntRSSI takes any non-zero antenna as the second one here, not just 1.
    const bool secondAntenna = row.antenna != 0;
    std::vector<std::int32_t> samples;
    for (int i = 0; i < Samples; ++i) {
        // A raw procedure stores the selected antenna's answers unchanged, so the chain argument
        // is ignored and failed queries leave 0. Otherwise the chain picks the column and 96 comes
        // off: 30 is stored as -66, and a failed query as 0 - 96 = -96. The subtraction is done in
        // 64 bits so that Saturated sees the true difference.
        if (procedure.rawSamples)
            samples.push_back(answered ? (secondAntenna ? row.chain1[i] : row.chain0[i]) : 0);
        else
            samples.push_back(Saturated(std::int64_t{answered ? (chain == 0 ? row.chain0[i] : row.chain1[i]) : 0} - 96));
    }
    return samples;
}

// Copies the first Samples values behind the pointer into a vector, so that a mismatch is compared
// and printed element by element. The buffer must hold at least that many.
std::vector<std::int32_t> Stored(const std::int32_t *samples)
{
    return {samples, samples + Samples};
}

// Adds nothing to SimTest but the suite's name. The fixture is set up once per test, not once per
// table row, which is why the loops below call sim::Reset themselves.
class GetAntRSSITest : public SimTest {};

// The rows run one after the other in one process, as a host calls: nothing of one measurement
// may show in the next.
TEST_F(GetAntRSSITest, Cases)
{
    for (const MeasurementCase &row : measurement_cases::MeasurementCases) {
        SCOPED_TRACE(row.name);
        const DeviceProcedure *found = measurement_cases::ProcedureOf(row.deviceId);
        // An assertion and not an expectation, because the pointer is dereferenced next; a missing
        // row ends the whole test.
        ASSERT_NE(found, nullptr) << "no procedure row for device " << row.deviceId;
        const DeviceProcedure &procedure = *found;
        sim::Reset();
        LoadMachine(row, procedure);
        int result = Marker;

        const int returned = GetAntRSSI(row.antenna, &result);

        EXPECT_EQ(returned, 1);
        EXPECT_EQ(result, row.expectedResult);

        const std::vector<sim::Call> requests = sim::CallsOf(sim::Op::DeviceIoControl);
        // Must stop the test on a mismatch: the loop below indexes requests up to requestCount,
        // and the selection check reads requests[0].
        ASSERT_EQ(requests.size(), static_cast<std::size_t>(procedure.requestCount)) << sim::Describe(requests);
        // Earlier CreateFileA calls may have failed, so the last one is taken as the open whose
        // handle the requests and the close must use.
        const std::uintptr_t handle = sim::CallsOf(sim::Op::CreateFileA).back().handle;
        for (int i = 0; i < procedure.requestCount; ++i) {
            SCOPED_TRACE("request " + std::to_string(i));
            const sim::Call &request = requests[i];
            EXPECT_EQ(request.code, measurement_cases::ControlCode);
            EXPECT_EQ(request.handle, handle);
            // The first word of the input is the object identifier and the input is four bytes
            // long, so a request carries nothing else there. This holds for the selection request
            // as well, whose record SetRecord checks separately.
            EXPECT_EQ(WordAt(request.input, 0), procedure.requestOids[i]);
            EXPECT_EQ(request.input.size(), 4u);
            EXPECT_EQ(request.outputLength, procedure.requestOutputLengths[i]);
            // The output buffer as the driver received it must be all zero. ShortRecord depends on
            // this: a part that the driver leaves unwritten then reads as 0 and not as the
            // previous sample.
            if (procedure.requestOids[i] == measurement_cases::OidRxStats) {
                EXPECT_EQ(request.output, std::vector<std::uint8_t>(procedure.sampleLength, 0))
                    << "the record cleared before the query";
            }
        }
        // expectedSelection counts from 1 and 0 means that no selection is sent, so a value of 1
        // stands for SelectionRecords[0]. The selection is the first request, before any sampling.
        if (row.expectedSelection != 0) {
            const std::uint8_t *record = measurement_cases::SelectionRecords[row.expectedSelection - 1];
            EXPECT_TRUE(SetRecord(requests[0], {record, record + measurement_cases::SelectionRecordSize}));
        }

        EXPECT_EQ(CallPattern(), ExpectedOrder(procedure));
        // The list of waits and their total are separate figures in the table, as are the trace
        // lines and their number. Changing a procedure means updating both of each pair.
        const std::vector<std::uint32_t> waits(procedure.waits, procedure.waits + procedure.waitCount);
        EXPECT_EQ(sim::Waits(), waits);
        EXPECT_EQ(sim::TotalWait(), procedure.totalWait);
        EXPECT_EQ(sim::DebugLines(), ExpectedTrace(row, procedure));
        EXPECT_EQ(sim::DebugLines().size(), static_cast<std::size_t>(procedure.traceLines));

        EXPECT_EQ(Stored(quentar::SamplesChain0), ExpectedSamples(row, procedure, 0));
        // The second buffer and the counter are checked just for the procedures marked as using
        // them; for the others the table makes no promise about their contents.
        if (procedure.fillsChain1) {
            EXPECT_EQ(Stored(quentar::SamplesChain1), ExpectedSamples(row, procedure, 1));
        }
        if (procedure.countsSamples) {
            EXPECT_EQ(quentar::SampleCount, Samples);
        }

        const std::vector<sim::Call> closes = sim::CallsOf(sim::Op::CloseHandle);
        ASSERT_EQ(closes.size(), 1u);
        EXPECT_EQ(closes[0].handle, handle);
        EXPECT_EQ(sim::Calls().back().op, sim::Op::CloseHandle) << "the close comes last";
        EXPECT_EQ(sim::StandardOutputText() + sim::StandardErrorText(), "");
        EXPECT_TRUE(NothingOutstanding());
    }
}

TEST_F(GetAntRSSITest, NoAdapter)
{
    // Each row builds its machine in a lambda without captures, which converts to a plain function
    // pointer. It runs after sim::Reset, since a reset afterwards would wipe the machine again.
    const struct {
        const char *row;
        void (*machine)();
        std::string error;
    } rows[] = {
        {"no device at all", [] {}, ""},
        {"an unsupported Atheros device",
         [] { sim::ListDevice(sim::PciDeviceName(0x0013), sim::AddAdapter(0x0013)); }, ""},
        {"a supported device that does not open", [] { sim::ListDevice(sim::PciDeviceName(0x002A)); }, ""},
        {"the device list cannot be read",
         [] {
             // The adapter exists and is listed, so the failing device list is the one reason left
             // for finding nothing.
             sim::ListDevice(sim::PciDeviceName(0x002A), sim::AddAdapter(0x002A));
             sim::FailDeviceList();
         },
         "error: Query device list\nerror: Query device list\nerror: Query device list\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        sim::Reset();
        row.machine();
        int result = Marker;

        const int returned = GetAntRSSI(0, &result);

        // The return value is 1 even when nothing was measured, so a host can tell the outcome
        // only by whether its result variable changed.
        EXPECT_EQ(returned, 1);
        EXPECT_EQ(result, Marker) << "expected 0xdeadbeef untouched";
        EXPECT_EQ(sim::CountOf(sim::Op::DeviceIoControl), 0u);
        EXPECT_EQ(sim::CountOf(sim::Op::Sleep), 0u);
        EXPECT_EQ(sim::CountOf(sim::Op::OutputDebugStringA), 0u);
        EXPECT_EQ(sim::CountOf(sim::Op::CloseHandle), 0u) << "nothing to close";
        EXPECT_EQ(sim::StandardErrorText(), row.error);
        EXPECT_EQ(sim::StandardOutputText(), "");
        EXPECT_TRUE(NothingOutstanding());
    }
}

TEST_F(GetAntRSSITest, NullResult)
{
    // A working adapter is present for each device, so the empty call log shows that the null
    // pointer is turned away before discovery starts, not that discovery found nothing.
    for (const DeviceProcedure &procedure : measurement_cases::DeviceProcedures) {
        SCOPED_TRACE("device " + std::to_string(procedure.deviceId));
        sim::Reset();
        sim::ListDevice(sim::PciDeviceName(procedure.deviceId), sim::AddAdapter(procedure.deviceId));

        const int returned = GetAntRSSI(0, nullptr);

        EXPECT_EQ(returned, 1);
        EXPECT_TRUE(sim::Calls().empty()) << "expected no call, got\n" << sim::Describe(sim::Calls());
        EXPECT_EQ(sim::HeapBlocksHandedOut(), 0u);
    }
}

// With adapters of two supported devices, the one first in the device table is measured.
TEST_F(GetAntRSSITest, FirstSupportedDeviceMeasured)
{
    // 0x002A is added and listed first on purpose: if the order of listing decided, it would be
    // the one measured.
    const int chains = sim::AddAdapter(0x002A);
    sim::ListDevice(sim::PciDeviceName(0x002A), chains);
    sim::AdapterAt(chains).RxStatsSamples({30}, {20});
    const int antennaOid = sim::AddAdapter(0x001C);
    sim::ListDevice(sim::PciDeviceName(0x001C), antennaOid);
    sim::AdapterAt(antennaOid).AnswersForAntenna(measurement_cases::OidAntennaRssi, 2, {sim::Value(-50)});
    int result = Marker;

    EXPECT_EQ(GetAntRSSI(1, &result), 1);

    // The value comes from 0x001C, whose second antenna is scripted with -50. The other adapter's
    // second chain holds 20, which would read 20 - 96 = -76.
    EXPECT_EQ(result, -56);
    EXPECT_EQ(sim::CallsOf(sim::Op::CreateFileA).size(), 1u);
    EXPECT_EQ(sim::TotalWait(), 650u);
    // A measurement of 0x002A writes debugger lines, as ShortRecord shows, so an empty trace also
    // points to the other device.
    EXPECT_TRUE(sim::DebugLines().empty());
    EXPECT_TRUE(NothingOutstanding());
}

// Every device the library serves is described by a row of the measurement table, at the index
// discovery gives it, so no device goes untested.
TEST(SupportedDevices, EachHasItsRowOfTheMeasurementTable)
{
    for (std::int32_t index = 0; index < quentar::SupportedDeviceCount; ++index) {
        const std::uint16_t deviceId = quentar::SupportedDeviceIds[index].deviceId;
        SCOPED_TRACE(testing::Message() << "device 0x" << std::hex << deviceId);
        const DeviceProcedure *row = measurement_cases::ProcedureOf(deviceId);
        ASSERT_NE(row, nullptr) << "no row in the measurement table";
        EXPECT_EQ(row->index, index);
    }
}

// What the library tells of each procedure (the station program's probe and its verdict rely on it)
// is what the measurement does: the selection sent, the query sampled and its size, and the value
// handed back when every query fails, measured here on both antennas.
TEST_F(GetAntRSSITest, ProcedureFactsMatchTheMeasurement)
{
    for (std::int32_t index = 0; index < quentar::SupportedDeviceCount; ++index) {
        const quentar::SupportedDevice &device = quentar::SupportedDeviceIds[index];
        SCOPED_TRACE(testing::Message() << "device 0x" << std::hex << device.deviceId);
        const DeviceProcedure *row = measurement_cases::ProcedureOf(device.deviceId);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(quentar::SelectsAntenna(device.procedure), row->requestOids[0] == measurement_cases::OidSetTunnel);
        EXPECT_EQ(quentar::SampleQueryOf(device.procedure).oid, row->sampleOid);
        EXPECT_EQ(quentar::SampleQueryOf(device.procedure).length, row->sampleLength);
        for (const std::uint16_t antenna : {0, 1}) {
            sim::Reset();
            // No answers are scripted on this adapter; that is what makes its queries fail and the
            // fallback value come out.
            const int id = sim::AddAdapter(device.deviceId);
            sim::ListDevice(sim::PciDeviceName(device.deviceId), id);
            int result = Marker;
            GetAntRSSI(antenna, &result);
            EXPECT_EQ(result, quentar::ValueWhenEveryQueryFails(device.procedure)) << "antenna " << antenna;
        }
    }
}

// The driver reports fewer bytes than the record: the trace shows the count and the chain that was
// not written reads as the zero it was cleared to.
TEST_F(GetAntRSSITest, ShortRecord)
{
    const int id = sim::AddAdapter(0x002A);
    sim::ListDevice(sim::PciDeviceName(0x002A), id);
    // One value is four bytes, enough for the first chain's field alone. Antenna 0 then gives 30 -
    // 96 = -66 and antenna 1 gives 0 - 96 = -96.
    sim::AdapterAt(id).Answers(measurement_cases::OidRxStats, {sim::Value(30)});
    int result0 = Marker;
    int result1 = Marker;

    GetAntRSSI(0, &result0);
    // Taken between the two calls because the simulator is not reset, so lines read later would
    // include those of the second measurement.
    const std::vector<std::string> trace = sim::DebugLines();
    GetAntRSSI(1, &result1);

    EXPECT_EQ(result0, -66);
    EXPECT_EQ(result1, -96);
    ASSERT_EQ(trace.size(), 45u);
    EXPECT_EQ(trace[0], "dwBytesReturn = 4");
    EXPECT_EQ(trace[1], "dwRxLastFrameRssi00 = 30");
    EXPECT_EQ(trace[2], "dwRxLastFrameRssi01 = 0");
    EXPECT_TRUE(NothingOutstanding());
}

} // namespace
