// GetAntRSSI through the bridge, for every row of the shared measurement table: what a host sees
// (the value, *result, the text on each channel, the trace, the time the call takes) and what
// reached the driver, as the 32-bit host sees it of QUENTAR.dll. Then the members and the variable,
// a pointer given as null, and calls from several threads at once.
#include <cstring>

#include "tests/wine/adapters.h"
#include "tests/wine/capture.h"
#include "tests/cases/measurement_cases.h"
#include "tests/cases/measurement_expect.h"
#include "tests/wine/measurement_fixture.h"
#include "sim/model/pci_device_name.h"
#include "tests/wine/report.h"
#include "tests/wine64/suite.h"

namespace mc = measurement_cases;

namespace {

// Stands in the result before each call; the case without an adapter expects it back unchanged.
constexpr std::uint32_t Untouched = 0xdeadbeef;
constexpr long long EarlyToleranceMs = 10;
// Wider than the early side, because the measured time also holds the trip through the helper and
// whatever delay the machine adds.
constexpr long long LateToleranceMs = 600;
constexpr int Threads = 4;
constexpr int CallsPerThread = 3;

// Multiplies before dividing, so that the milliseconds survive integer division. At 10,000,000
// counts a second, 25,000,000 counts give 2500; dividing first would give 2 seconds and so 2000.
long long NowMs()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return now.QuadPart * 1000 / frequency.QuadPart;
}

// Ends each line with a bar, so that two traces are compared as one text and a mismatch shows both
// in full. The lines "a" and "b" give "a|b|", and no lines give an empty text.
std::string Joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "|";
    return text;
}

// All that one call shows to its host. `result` still holds Untouched when the call did not write
// it.
struct Measured {
    int returned;
    std::int32_t result;
    long long elapsedMs;
    Captured text;
    std::vector<std::string> trace;
};

// Makes one call with text, time and trace recorded around it. Standard output and standard error
// are captured during the call, so nothing may be reported between the start of the capture and
// its Finish.
Measured Measure(bridge_dll::Library *library, std::uint16_t antenna)
{
    Measured measured{};
    int result = static_cast<int>(Untouched);
    // The lines taken here are dropped: they belong to earlier calls and would otherwise be
    // counted as part of this one's trace.
    bridge_dll::TakeTraceLines();
    OutputCapture capture;
    // The clock is read inside the capture, so that setting up and finishing the capture does not
    // count as time of the call.
    const long long start = NowMs();
    measured.returned = library->GetAntRSSI(antenna, &result);
    measured.elapsedMs = NowMs() - start;
    measured.text = capture.Finish();
    measured.result = result;
    measured.trace = bridge_dll::TakeTraceLines();
    return measured;
}

// The first row of this device that yields a measurement. If there is none, the table's first row
// is returned, which may be of another device, so callers must go on with the row's own deviceId
// and not with the id they asked for.
const mc::MeasurementCase &FirstRowOf(std::uint16_t deviceId)
{
    for (const mc::MeasurementCase &row : mc::MeasurementCases) {
        if (row.deviceId == deviceId && row.queries == mc::Queries::Answer && !row.rejectSelection)
            return row;
    }
    return mc::MeasurementCases[0];
}

} // namespace

void TestBridgeExports(bridge_dll::Library *library)
{
    Case c("the class members and the variable");
    // One byte each is enough, since the checks concern only the address that the members hand
    // back.
    char object = 0, other = 0;
    c.Expect(library->Construct(&object) == &object, "constructor's result", "this", "another pointer");
    c.Expect(library->Assign(&object, &other) == &object, "assignment's result", "this", "another pointer");
    c.Equal("nQUENTAR", 1, *library->nQUENTAR);
}

void TestBridgeMeasurement(bridge_dll::Library *library)
{
    {
        // The first call starts the helper.
        Case c("GetAntRSSI without adapter: *result untouched, nothing written");
        // No adapter has been started yet. The call returns 1 all the same, so the untouched
        // result is the only sign that nothing was measured.
        const Measured measured = Measure(library, 0);
        c.Equal("returned", 1, measured.returned);
        c.Hex("*result", Untouched, static_cast<std::uint32_t>(measured.result));
        c.Equal("standard output", "", measured.text.output);
        c.Equal("standard error", "", measured.text.error);
        c.Equal("trace lines", 0, measured.trace.size());
        // Called directly, because Measure passes a real pointer each time.
        c.Equal("returned with a null pointer", 1, library->GetAntRSSI(1, nullptr));
    }
    for (const mc::MeasurementCase &row : mc::MeasurementCases) {
        Case c(std::string("GetAntRSSI through the bridge: ") + row.name);
        const mc::DeviceProcedure *procedure = mc::ProcedureOf(row.deviceId);
        if (procedure == nullptr) {
            // A device without a procedure fails its own case, and the remaining rows are still
            // run.
            c.Expect(false, "device procedure", "a row", "none");
            continue;
        }
        RunningAdapters adapters;
        std::string why;
        if (!adapters.Start({AdapterFor(row, *procedure, sim::PciDeviceName(row.deviceId))}, &why)) {
            c.Expect(false, "simulated adapter", "running", why);
            continue;
        }
        const Measured measured = Measure(library, row.antenna);
        // Index 0 is the one adapter started for this row. Its log tells what came through to the
        // driver, which the values returned to the host cannot show.
        ADAPTER_LOG log;
        if (!adapters.ReadLog(0, &log, &why)) {
            c.Expect(false, "driver log", "read", why);
            continue;
        }
        c.Equal("returned", 1, measured.returned);
        c.Equal("*result", row.expectedResult, measured.result);
        c.Equal("requests reaching the driver", procedure->requestCount, log.count);
        // When the driver rejects the selection, 0 must stay in force, whatever selection the row
        // names.
        c.Equal("antenna selection in force", row.rejectSelection ? 0 : row.expectedSelection, log.selected);
        c.Equal("trace", Joined(mc::ExpectedTrace(row, *procedure)), Joined(measured.trace));
        // The call must take as long as the procedure's waits, within the tolerances: a total wait
        // of 200 ms passes from 190 to 800 ms. A shorter time would mean that waits were left out.
        c.Expect(measured.elapsedMs >= procedure->totalWait - EarlyToleranceMs &&
                     measured.elapsedMs <= procedure->totalWait + LateToleranceMs,
                 "wall time in ms",
                 std::to_string(procedure->totalWait) + " (-" + std::to_string(EarlyToleranceMs) + "/+" +
                     std::to_string(LateToleranceMs) + ")",
                 std::to_string(measured.elapsedMs));
        c.Equal("standard output", "", measured.text.output);
        c.Equal("standard error", "", measured.text.error);
    }
    {
        Case c("GetAntRSSI from several threads at once: each call its own answer");
        // All threads ask for the same row, so the 12 answers (4 threads with 3 calls each) share
        // one expected value.
        const mc::MeasurementCase &row = FirstRowOf(0x001C);
        RunningAdapters adapters;
        std::string why;
        if (!adapters.Start({AdapterFor(row, *mc::ProcedureOf(row.deviceId), sim::PciDeviceName(row.deviceId))},
                            &why)) {
            c.Expect(false, "simulated adapter", "running", why);
            return;
        }
        // The arguments and answers of one thread. Each thread writes only to its own entry, so no
        // lock is needed.
        struct Caller {
            bridge_dll::Library *library;
            std::uint16_t antenna;
            int returned[CallsPerThread];
            int results[CallsPerThread];
        };
        Caller callers[Threads];
        HANDLE threads[Threads];
        for (int t = 0; t < Threads; ++t) {
            callers[t] = Caller{library, row.antenna, {}, {}};
            // The lambda captures nothing, as it must to become the function pointer CreateThread
            // takes; what it needs comes in through `argument`. It only stores its answers, and
            // the checks are left to the main thread, so that Case is used from one thread.
            threads[t] = CreateThread(
                nullptr, 0,
                [](void *argument) -> DWORD {
                    auto *caller = static_cast<Caller *>(argument);
                    for (int i = 0; i < CallsPerThread; ++i) {
                        caller->results[i] = static_cast<int>(Untouched);
                        caller->returned[i] = caller->library->GetAntRSSI(caller->antenna, &caller->results[i]);
                    }
                    return 0;
                },
                &callers[t], 0, nullptr);
        }
        // `callers` is on this function's stack, so the function must not go on to return while a
        // thread can still write to it.
        WaitForMultipleObjects(Threads, threads, TRUE, INFINITE);
        for (const HANDLE thread : threads)
            CloseHandle(thread);
        for (int t = 0; t < Threads; ++t) {
            for (int i = 0; i < CallsPerThread; ++i) {
                const std::string at = "thread " + std::to_string(t) + " call " + std::to_string(i) + ": ";
                c.Equal(at + "returned", 1, callers[t].returned[i]);
                c.Equal(at + "*result", row.expectedResult, callers[t].results[i]);
            }
        }
        // Drops the trace lines of these calls, so that they are not taken for those of a later
        // test.
        bridge_dll::TakeTraceLines();
    }
}
