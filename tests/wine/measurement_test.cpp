// GetAntRSSI against simulated adapter drivers: the value, the requests as they crossed into the
// kernel, the waits, the trace and the handle, for every row of the shared measurement table; then
// adapter discovery with several adapters, none, and a device list that cannot be read.
#include <cstring>
#include <set>

#include "tests/wine/adapters.h"
#include "tests/wine/capture.h"
#include "tests/cases/measurement_cases.h"
#include "tests/cases/measurement_expect.h"
#include "tests/wine/measurement_fixture.h"
#include "sim/model/pci_device_name.h"
#include "src/platform/little_endian.h"
#include "tests/wine/recorder.h"
#include "tests/wine/report.h"
#include "tests/wine/suite.h"

namespace mc = measurement_cases;

namespace {

constexpr std::uint16_t Atheros = sim::AtherosVendorId;
constexpr std::uint32_t Untouched = 0xdeadbeef;
// Waits are real; a loaded machine adds the driver round trips and its own delays on top.
constexpr long long EarlyToleranceMs = 10;
// Added above the specified time, while EarlyToleranceMs is taken off below it: a procedure of 500
// ms passes from 490 to 1100 ms, both ends included.
constexpr long long LateToleranceMs = 600;

// The list read once for each device tried before it (L), the open (O), then the device's own order.
std::string OrderWithDiscovery(const mc::DeviceProcedure &procedure)
{
    // The procedure's index counts from zero, hence the one added: the device at index 2 is found
    // on the third reading, so its string begins with three List characters and one Open.
    return std::string(static_cast<std::size_t>(procedure.index) + 1, mc::CallOrder::List) + mc::CallOrder::Open +
           mc::ExpectedOrder(procedure);
}

bool AllZero(const std::uint8_t *bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

std::string Joined(const std::vector<std::string> &lines)
{
    // The bar closes a line instead of separating two, so no lines give an empty text while one
    // empty line gives "|".
    std::string text;
    for (const std::string &line : lines)
        text += line + "|";
    return text;
}

std::string Joined(const std::vector<DWORD> &values)
{
    std::string text;
    for (const DWORD value : values)
        text += std::to_string(value) + " ";
    return text;
}

// The requests as the driver logged them against the device's procedure; the selection's pData
// against the address the caller passed.
void CheckRequests(Case &c, const mc::MeasurementCase &row, const mc::DeviceProcedure &procedure,
                   const ADAPTER_LOG &log, const Recording &recording)
{
    c.Equal("requests reaching the driver", procedure.requestCount, log.count);
    c.Equal("requests made", procedure.requestCount, recording.requests.size());
    // A wrong count has been reported above and must not take the comparison out of bounds: the
    // loop covers the requests that both the log and the procedure have.
    const std::size_t count = std::min<std::size_t>(log.count, procedure.requestCount);
    for (std::size_t i = 0; i < count; ++i) {
        const ADAPTER_REQUEST &request = log.requests[i];
        const std::string at = "request " + std::to_string(i);
        const std::uint32_t oid = procedure.requestOids[i];
        c.Hex(at + " control code", mc::ControlCode, request.controlCode);
        c.Equal(at + " input length", 4, request.inputLength);
        c.Hex(at + " OID", oid, ReadLittleEndian32(request.input));
        c.Equal(at + " output length", procedure.requestOutputLengths[i], request.outputLength);
        // expectedSelection counts from one, with 0 for a row in which no selection is expected: 2
        // means SelectionRecords[1]. The test for 0 keeps the subtraction from reaching before the
        // table.
        if (oid == mc::OidSetTunnel && row.expectedSelection != 0) {
            std::uint8_t expected[mc::SelectionRecordSize];
            std::memcpy(expected, mc::SelectionRecords[row.expectedSelection - 1], sizeof expected);
            std::uint8_t got[mc::SelectionRecordSize];
            std::memcpy(got, request.output, sizeof got);
            // The pData field holds an address that depends on where the library's record lay. It
            // is cleared in a copy so that the fixed fields can be compared as a whole; the log
            // keeps the real address for the check that follows.
            std::memset(got + mc::DataAddressOffset, 0, 4);
            c.Equal(at + " selection record", HexBytes(expected, sizeof expected), HexBytes(got, sizeof got));
            // `count` is limited by the log and the procedure, not by the recording, so this index
            // needs its own bound. The data begins 24 bytes into the record: for an output buffer
            // at 0x00500000 the field must read 0x00500018. Addresses are compared as 32 bits.
            if (i < recording.requests.size())
                c.Hex(at + " pData", static_cast<std::uint32_t>(recording.requests[i].outputAddress + 24),
                      ReadLittleEndian32(request.output + mc::DataAddressOffset));
        } else if (oid == mc::OidAntennaRssi || oid == mc::OidRxStats) {
            // A sample's buffer is checked as it came in, so bytes left over from an earlier
            // answer or never cleared show up here.
            c.Expect(AllZero(request.output, std::min<std::size_t>(request.outputLength, ADAPTER_LOG_OUTPUT_BYTES)),
                     at + " output as received", "all zero", HexBytes(request.output, request.outputLength));
        }
    }
}

// One open of the adapter's device, every request on its handle, and the same handle closed once.
void CheckHandle(Case &c, const Recording &recording, const std::string &dosName, const ADAPTER_LOG &log)
{
    c.Equal("opens", 1, recording.opens.size());
    if (recording.opens.empty())
        return;
    const OpenedDevice &open = recording.opens.front();
    c.Equal("path", "\\\\.\\" + dosName, open.path);
    c.Hex("access", GENERIC_READ, open.access);
    c.Hex("share", FILE_SHARE_READ | FILE_SHARE_WRITE, open.share);
    c.Equal("disposition", OPEN_EXISTING, open.disposition);
    c.Hex("attributes", FILE_ATTRIBUTE_READONLY, open.attributes);
    c.Expect(open.securityNull && open.templateNull, "security and template", "null", "given");
    for (const DeviceRequest &request : recording.requests)
        c.Expect(request.handle == open.handle, "request handle", "the opened one", "another");
    c.Equal("closes", 1, recording.closes.size());
    c.Expect(!recording.closes.empty() && recording.closes.front() == open.handle, "closed handle", "the opened one",
             "another");
    // The driver counts the host's own open for reading the log as well.
    c.Equal("opens seen by the driver", 1, static_cast<long long>(log.opens) - 1);
    // The host's handle is still open while the log is read through it, so its close is not yet
    // counted and nothing is subtracted.
    c.Equal("closes seen by the driver", 1, log.closes);
}

void CheckNothingLeft(Case &c, const Captured &text)
{
    c.Equal("standard output", "", text.output);
    c.Equal("standard error", "", text.error);
    c.Equal("heap blocks outstanding", 0, HeapBlocksOutstanding());
}

void CheckElapsed(Case &c, long long elapsedMs, long long specifiedMs)
{
    c.Expect(elapsedMs >= specifiedMs - EarlyToleranceMs && elapsedMs <= specifiedMs + LateToleranceMs,
             "wall time in ms", std::to_string(specifiedMs) + " (-" + std::to_string(EarlyToleranceMs) + "/+" +
                                    std::to_string(LateToleranceMs) + ")",
             std::to_string(elapsedMs));
}

long long NowMs()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // Multiplying first keeps the fraction of a second: at 10,000,000 ticks a second, 25,000 ticks
    // are 2 ms, whereas dividing first would give 0.
    return now.QuadPart * 1000 / frequency.QuadPart;
}

struct Measured {
    int returned;
    std::int32_t result;
    long long elapsedMs;
    Captured text;
};

// Makes one GetAntRSSI call with the recorder started, the heap failure armed and the output
// captured, then undoes the last two. `list` and `listFirst` shape the device list the library
// sees, and a `failingRequest` of 0 means that no heap request fails. Read Recorded() before the
// next call, which starts a new recording.
Measured Measure(quentar_dll::Library *library, std::uint16_t antenna, DeviceList list = DeviceList::Real,
                 std::vector<std::string> listFirst = {}, std::size_t failingRequest = 0, bool heapExhausted = false)
{
    Measured measured{};
    int result = static_cast<int>(Untouched);
    StartRecording(list, std::move(listFirst));
    FailHeapRequest(failingRequest, heapExhausted);
    OutputCapture capture;
    const long long start = NowMs();
    // The virtual waits are a running total, so only the difference belongs to this call: 1000
    // before, 1400 after and 3 ms of real time make 403 ms.
    const std::uint64_t virtualStart = VirtualWaitedMs();
    measured.returned = library->GetAntRSSI(antenna, &result);
    // On the host's clock: the real time and the waits answered at once.
    measured.elapsedMs = NowMs() - start + static_cast<long long>(VirtualWaitedMs() - virtualStart);
    measured.text = capture.Finish();
    measured.result = result;
    FailHeapRequest(0);
    return measured;
}

// A discovery fixture's adapters measure to values that tell them apart.
const mc::MeasurementCase &RowMeasuringTo(std::uint16_t deviceId)
{
    for (const mc::MeasurementCase &row : mc::MeasurementCases) {
        // Antenna 0 is what the discovery test passes to Measure, and rows with failing queries or
        // a refused selection would not give the device's usual value.
        if (row.deviceId == deviceId && row.queries == mc::Queries::Answer && !row.rejectSelection && row.antenna == 0)
            return row;
    }
    // Keeps the reference valid for a device id without such a row; the row returned then belongs
    // to whichever device comes first in the table.
    return mc::MeasurementCases[0];
}

} // namespace

// Plays each row on an adapter started for it alone, makes one call and compares the return value,
// the driver's log, the recording and the captured output with the row. A row whose adapter or log
// is not available is reported as failed, and the loop goes on.
void TestGetAntRSSI(quentar_dll::Library *library)
{
    // The first row of each device waits in real time, so that its wall time is the system's.
    std::set<std::uint16_t> timedDevices;
    for (const mc::MeasurementCase &row : mc::MeasurementCases) {
        Case c(std::string("GetAntRSSI: ") + row.name);
        // insert().second is true only when the device id was not yet in the set. The object has a
        // name so that it lasts through the call to Measure; a temporary would be gone at the end
        // of this line.
        const RealWaits realWaits(timedDevices.insert(row.deviceId).second);
        const mc::DeviceProcedure *procedure = mc::ProcedureOf(row.deviceId);
        const std::string dosName = sim::PciDeviceName(row.deviceId);
        RunningAdapters adapters;
        std::string why;
        if (procedure == nullptr) {
            c.Expect(false, "device procedure", "a row", "none");
            continue;
        }
        if (!adapters.Start({AdapterFor(row, *procedure, dosName)}, &why)) {
            c.Expect(false, "simulated adapter", "running", why);
            continue;
        }
        const Measured measured = Measure(library, row.antenna);
        const Recording &recording = Recorded();
        ADAPTER_LOG log;
        // Index 0 is the one adapter given to Start. The log has to be read while `adapters` is
        // alive, which ends with this pass of the loop.
        if (!adapters.ReadLog(0, &log, &why)) {
            c.Expect(false, "driver log", "read", why);
            continue;
        }
        c.Equal("returned", 1, measured.returned);
        c.Equal("*result", row.expectedResult, measured.result);
        CheckRequests(c, row, *procedure, log, recording);
        // A refused selection still reaches the driver and is compared in CheckRequests, but it
        // leaves 0 in force.
        c.Equal("antenna selection in force", row.rejectSelection ? 0 : row.expectedSelection, log.selected);
        CheckHandle(c, recording, dosName, log);
        const std::vector<DWORD> waits(procedure->waits, procedure->waits + procedure->waitCount);
        c.Equal("waits", Joined(waits), Joined(recording.waits));
        CheckElapsed(c, measured.elapsedMs, procedure->totalWait);
        c.Equal("order of calls", OrderWithDiscovery(*procedure), recording.order);
        c.Equal("trace", Joined(mc::ExpectedTrace(row, *procedure)), Joined(recording.traceLines));
        c.Equal("device list capacity", 65535, recording.listCapacities.empty() ? 0 : recording.listCapacities[0]);
        c.Expect(!recording.listNamesNull.empty() && recording.listNamesNull[0], "device name", "null", "given");
        CheckNothingLeft(c, measured.text);
    }
}

namespace {

struct ListedAdapter {
    std::uint16_t vendorId;
    std::uint16_t deviceId;
    bool lowerCase; // the name in lower case
};

// One arrangement of adapters and device list, with what the library is expected to make of it.
// `listCalls` follows from the order in which devices are tried: 0x001C takes one reading, 0x002A
// two and 0x002B three, and finding none takes three as well.
struct DiscoveryCase {
    const char *name;
    std::vector<ListedAdapter> adapters;
    DeviceList list;
    std::vector<std::uint16_t> listFirst; // device ids whose names come first, in this order
    int measured;                         // index into `adapters`, or -1: none
    int listCalls;
    const char *error; // standard error
};

std::string Lower(std::string text)
{
    for (char &ch : text)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return text;
}

std::string NameOf(const ListedAdapter &adapter)
{
    const std::string name = sim::PciDeviceName(adapter.deviceId, sim::DefaultPciInstance, adapter.vendorId);
    return adapter.lowerCase ? Lower(name) : name;
}

// PCI#VEN_vvvv&DEV_dddd is 21 characters long, so the cut drops what follows the device id, and
// the pattern names the device rather than one instance of it.
std::string PatternOf(std::uint16_t deviceId)
{
    return sim::PciDeviceName(deviceId).substr(0, 21);
}

const std::vector<DiscoveryCase> &DiscoveryCases()
{
    static const std::vector<DiscoveryCase> cases = {
        {"0x002A and 0x001C present, 0x002A listed first: 0x001C is measured",
         {{Atheros, 0x002A, false}, {Atheros, 0x001C, false}}, DeviceList::Reordered, {0x002A, 0x001C}, 1, 1, ""},
        {"0x002A and 0x001C present, 0x001C listed first: 0x001C is measured",
         {{Atheros, 0x002A, false}, {Atheros, 0x001C, false}}, DeviceList::Reordered, {0x001C, 0x002A}, 1, 1, ""},
        {"0x002A and 0x001C present, in the system's own order: 0x001C is measured",
         {{Atheros, 0x002A, false}, {Atheros, 0x001C, false}}, DeviceList::Real, {}, 1, 1, ""},
        {"only 0x002B present: the list is read three times",
         {{Atheros, 0x002B, false}}, DeviceList::Real, {}, 0, 3, ""},
        {"0x001C named in lower case does not match: 0x002B is measured",
         {{Atheros, 0x001C, true}, {Atheros, 0x002B, false}}, DeviceList::Real, {}, 1, 3, ""},
        {"0x001C of another vendor does not match: 0x002A is measured",
         {{0x10EC, 0x001C, false}, {Atheros, 0x002A, false}}, DeviceList::Real, {}, 1, 2, ""},
        {"no adapter: *result untouched, no request", {}, DeviceList::Real, {}, -1, 3, ""},
        {"the device list cannot be read: three messages, *result untouched",
         {{Atheros, 0x001C, false}}, DeviceList::Fail, {}, -1, 3,
         "error: Query device list\nerror: Query device list\nerror: Query device list\n"},
    };
    return cases;
}

} // namespace

// Starts a row's adapters together, makes one call, and checks which of them was opened, how often
// the list was read and what was printed. The adapters' logs then show whether those passed over
// were left without a request.
void TestAdapterDiscovery(quentar_dll::Library *library)
{
    for (const DiscoveryCase &row : DiscoveryCases()) {
        Case c(std::string("GetAntRSSI discovery: ") + row.name);
        // Filled in the order of row.adapters, so one index serves for the specification, the
        // driver log and row.measured.
        std::vector<AdapterSpec> wanted;
        // ProcedureOf's answer is used without a test, so a device id in these rows needs a
        // procedure. The vendor does not count here: 0x001C of vendor 0x10EC is given the values
        // of 0x001C.
        for (const ListedAdapter &listed : row.adapters)
            wanted.push_back(
                AdapterFor(RowMeasuringTo(listed.deviceId), *mc::ProcedureOf(listed.deviceId), NameOf(listed)));
        RunningAdapters adapters;
        std::string why;
        if (!adapters.Start(wanted, &why)) {
            c.Expect(false, "simulated adapters", "running", why);
            continue;
        }
        std::vector<std::string> first;
        for (const std::uint16_t deviceId : row.listFirst)
            first.push_back(PatternOf(deviceId));
        const Measured measured = Measure(library, 0, row.list, first);
        const Recording &recording = Recorded();

        c.Equal("returned", 1, measured.returned);
        c.Equal("device list reads", row.listCalls, recording.listCapacities.size());
        c.Equal("standard error", AsRedirected(row.error), measured.text.error);
        c.Equal("standard output", "", measured.text.output);
        c.Equal("heap blocks outstanding", 0, HeapBlocksOutstanding());
        if (row.measured < 0) {
            c.Hex("*result", Untouched, static_cast<std::uint32_t>(measured.result));
            c.Equal("opens", 0, recording.opens.size());
            c.Equal("requests", 0, recording.requests.size());
            c.Equal("waits", 0, recording.waits.size());
            c.Equal("trace lines", 0, recording.traceLines.size());
        } else {
            const mc::MeasurementCase &expected = RowMeasuringTo(row.adapters[row.measured].deviceId);
            c.Equal("*result", expected.expectedResult, measured.result);
            c.Equal("opens", 1, recording.opens.size());
            if (!recording.opens.empty())
                c.Equal("opened", "\\\\.\\" + wanted[row.measured].dosName, recording.opens.front().path);
            c.Equal("closes", 1, recording.closes.size());
        }
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            ADAPTER_LOG log;
            if (!adapters.ReadLog(i, &log, &why)) {
                c.Expect(false, "driver log", "read", why);
                continue;
            }
            const mc::DeviceProcedure *procedure = mc::ProcedureOf(row.adapters[i].deviceId);
            const long long expectedRequests =
                static_cast<int>(i) == row.measured && procedure != nullptr ? procedure->requestCount : 0;
            c.Equal("requests reaching adapter " + std::to_string(i), expectedRequests, log.count);
        }
    }
}

namespace {

// A bound for the loop over n, so that a library that keeps asking for more heap fails the test
// instead of running on.
constexpr std::size_t MaxHeapRequests = 8;

} // namespace

// The antenna selection's record is the measurement's only storage from the heap: without it the
// selection is not sent, and the measurement goes on. With the heap exhausted from then on as well,
// the host must not be brought down.
void TestGetAntRSSIHeapFailures(quentar_dll::Library *library)
{
    const mc::MeasurementCase &row = RowMeasuringTo(0x001C);
    const mc::DeviceProcedure *procedure = mc::ProcedureOf(row.deviceId);
    const std::string dosName = sim::PciDeviceName(row.deviceId);
    std::string why;
    if (!quentar_dll::Load(library, &why)) {
        Case c("GetAntRSSI on 0x001C, heap failing");
        c.Expect(false, "library", "loaded", why);
        return;
    }
    for (const bool exhausted : {false, true}) {
        Case c(exhausted ? "GetAntRSSI on 0x001C, heap exhausted from request n on, for each n"
                         : "GetAntRSSI on 0x001C, heap request n failing, for each n");
        bool ranThrough = false;
        // Fails the first heap request, then the second, and so on until a call makes fewer than
        // n. If the measurement makes a single request, n = 1 fails it and leaves the selection
        // out; at n = 2 the counter stands at 1, ranThrough becomes true and that call is checked
        // as a whole measurement.
        for (std::size_t n = 1; n <= MaxHeapRequests && !ranThrough; ++n) {
            RunningAdapters adapters;
            if (!adapters.Start({AdapterFor(row, *procedure, dosName)}, &why)) {
                c.Expect(false, "simulated adapter", "running", why);
                return;
            }
            const Measured measured = Measure(library, row.antenna, DeviceList::Real, {}, n, exhausted);
            ranThrough = HeapRequests() < n;
            const Recording &recording = Recorded();
            ADAPTER_LOG log;
            if (!adapters.ReadLog(0, &log, &why)) {
                c.Expect(false, "driver log", "read", why);
                return;
            }
            const std::string at = "request " + std::to_string(n) + " failing: ";
            c.Equal(at + "returned", 1, measured.returned);
            // Until a call runs through, a failure is expected to cost just the selection: one
            // request fewer reaches the driver and 0 stays in force.
            const int selections = ranThrough ? 1 : 0;
            c.Equal(at + "requests reaching the driver", procedure->requestCount - 1 + selections, log.count);
            c.Equal(at + "antenna selection in force", ranThrough ? row.expectedSelection : 0, log.selected);
            c.Equal(at + "opens", 1, recording.opens.size());
            c.Equal(at + "closes", 1, recording.closes.size());
            c.Equal(at + "heap blocks outstanding", 0, HeapBlocksOutstanding());
            // Without the selection the row has no value to compare with, so *result is checked
            // only when nothing failed.
            if (ranThrough)
                c.Equal(at + "*result", row.expectedResult, measured.result);
        }
        c.Expect(ranThrough, "heap requests", "at most " + std::to_string(MaxHeapRequests), "more");
    }
}
