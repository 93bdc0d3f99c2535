/*
 * Times GetAntRSSI and Wlan_Connect of the loaded library and splits the wall time into the time
 * its imports take, by kind, and the rest, its own share. TimeImports puts a timed wrapper in
 * front of the imports; the wrappers add to global counters that TimeRun clears before a call and
 * reads after it, so the library must be loaded, then patched, then run, one call at a time. For
 * devices whose measurement writes trace lines, the host also starts itself as a child under its
 * debugger and prints the figures the child leaves in a file.
 */
#include "tests/wine/performance_report.h"

#include <windows.h>
#include <rpc.h>
#include <wlanapi.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/wine/adapters.h"
#include "tests/wine/capture.h"
#include "tests/wine/debugger.h"
#include "tests/wine/host_path.h"
#include "tests/cases/connect_cases.h"
#include "tests/cases/connect_scenario.h"
#include "tests/cases/measurement_cases.h"
#include "bridge/import_patch.h"
#include "tests/wine/library.h"
#include "tests/wine/measurement_fixture.h"
#include "sim/model/pci_device_name.h"
#include "src/platform/operations.h"
#include "tests/wine/recorder.h"
#include "sim/wine/wlanapi/wlan_control.h"

namespace mc = measurement_cases;
namespace cc = connect_cases;

namespace {

// What a timed import is, for the breakdown of the time spent outside the library.
enum class Kind { List, OpenClose, Request, Debug, Wait, Wlan, Rpc, Output, Count };
// Count stays last, as it gives the size of the arrays indexed by Kind, and KindNames keeps the
// order of the enumeration.
constexpr int KindCount = static_cast<int>(Kind::Count);
const char *const KindNames[KindCount] = {"device list", "open and close",   "driver requests", "debugger output",
                                          "Sleep",       "wireless LAN API", "GUID text",       "standard output"};

// The timed imports' places: the platform operations in the order of their list, then the C
// runtime's output functions.
enum SlotIndex {
// The same list is expanded again for TimedImports, so an operation added to it gets both a slot
// and a wrapper without a change here.
#define QUENTAR_SLOT(module, result, name, parameters, arguments) Slot##name,
    QUENTAR_PLATFORM_OPERATIONS(QUENTAR_SLOT)
#undef QUENTAR_SLOT
    SlotVfprintf,
    SlotFwrite,
    SlotFputs,
    SlotFputc,
    SlotCount
};

constexpr Kind KindOf(SlotIndex slot)
{
    switch (slot) {
    case SlotQueryDosDeviceA:
        return Kind::List;
    case SlotCreateFileA:
    case SlotCloseHandle:
        return Kind::OpenClose;
    case SlotDeviceIoControl:
        return Kind::Request;
    case SlotOutputDebugStringA:
        return Kind::Debug;
    case SlotSleep:
        return Kind::Wait;
    case SlotUuidToStringA:
    case SlotRpcStringFreeA:
    case SlotUuidFromStringA:
        return Kind::Rpc;
    case SlotVfprintf:
    case SlotFwrite:
    case SlotFputs:
    case SlotFputc:
        return Kind::Output;
    // An operation without a case of its own is counted as wireless LAN, so a new one of another
    // kind needs a case above.
    default:
        return Kind::Wlan;
    }
}

// `real` is the address the wrapper calls, filled in when the import is replaced. Count is not a
// place in `inside` or `calls`, so a kind must be set before the wrapper can run.
struct Slot {
    void *real = nullptr;
    Kind kind = Kind::Count;
};

Slot slots[SlotCount];
LONGLONG inside[KindCount];
int calls[KindCount];

LONGLONG Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double Milliseconds(LONGLONG ticks)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}

// Adds the time from its making to its end to the kind of the import in slot Index.
template <int Index>
struct Clock {
    Clock() = default;
    // A copy would add the same stretch of time and count the call a second time when it is
    // destroyed.
    Clock(const Clock &) = delete;
    Clock &operator=(const Clock &) = delete;
    ~Clock()
    {
        const int kind = static_cast<int>(slots[Index].kind);
        inside[kind] += Now() - start;
        ++calls[kind];
    }
    LONGLONG start = Now();
};

// The import in slot Index, timed, in either calling convention the library's imports use.
template <int Index, typename Function>
struct Timed;

// The two specialisations differ in calling convention, a distinction of 32-bit x86: with WINAPI
// the called function removes the arguments from the stack, otherwise the caller does. The wrapper
// and the cast of the stored address must both keep the import's own convention, or the stack is
// left out of balance.
template <int Index, typename Result, typename... Arguments>
struct Timed<Index, Result(WINAPI *)(Arguments...)> {
    static Result WINAPI Call(Arguments... arguments)
    {
        Clock<Index> clock;
        return reinterpret_cast<Result(WINAPI *)(Arguments...)>(slots[Index].real)(arguments...);
    }
};

template <int Index, typename Result, typename... Arguments>
struct Timed<Index, Result (*)(Arguments...)> {
    static Result Call(Arguments... arguments)
    {
        Clock<Index> clock;
        return reinterpret_cast<Result (*)(Arguments...)>(slots[Index].real)(arguments...);
    }
};

// The C runtime's output functions as the library's printf reaches them (the runtime declares
// them with an explicit calling convention, which a template argument would drop).
using VfprintfFunction = int (*)(FILE *, const char *, va_list);
using FwriteFunction = size_t (*)(const void *, size_t, size_t, FILE *);
using FputsFunction = int (*)(const char *, FILE *);
using FputcFunction = int (*)(int, FILE *);

struct TimedImport {
    int index;
    const char *dll;
    const char *function;
    Kind kind;
    void *wrapper;
    bool required; // the output functions depend on how the runtime's printf is built
};

#define QUENTAR_TIMED(module, result, function, parameters, arguments)                                         \
    {Slot##function, module, #function, KindOf(Slot##function),                                               \
     reinterpret_cast<void *>(&Timed<Slot##function, decltype(&function)>::Call), true},
#define QUENTAR_TIMED_OUTPUT(slot, function, type) \
    {slot, "msvcrt.dll", #function, Kind::Output, reinterpret_cast<void *>(&Timed<slot, type>::Call), false}

const TimedImport TimedImports[] = {
    QUENTAR_PLATFORM_OPERATIONS(QUENTAR_TIMED)
    QUENTAR_TIMED_OUTPUT(SlotVfprintf, vfprintf, VfprintfFunction),
    QUENTAR_TIMED_OUTPUT(SlotFwrite, fwrite, FwriteFunction),
    QUENTAR_TIMED_OUTPUT(SlotFputs, fputs, FputsFunction),
    QUENTAR_TIMED_OUTPUT(SlotFputc, fputc, FputcFunction),
};

#undef QUENTAR_TIMED
#undef QUENTAR_TIMED_OUTPUT

// Outermost on the library's imports, so that whatever else wraps them counts as outside the library.
bool TimeImports(HMODULE quentar, std::string *why)
{
    for (const TimedImport &timed : TimedImports) {
        // The kind is set before the import is replaced, because the wrapper uses it from its
        // first call. A missing output function leaves its slot unused; a missing platform
        // operation ends the loop with the earlier imports already replaced.
        slots[timed.index].kind = timed.kind;
        if (!ReplaceImport(quentar, timed.dll, timed.function, timed.wrapper, &slots[timed.index].real) &&
            timed.required) {
            *why = std::string("import of ") + timed.function;
            return false;
        }
    }
    return true;
}

struct Run {
    double wallMs;
    double insideMs[KindCount];
    int calls[KindCount];
    double InsideMs() const
    {
        double sum = 0;
        for (const double ms : insideMs)
            sum += ms;
        return sum;
    }
};

template <typename Call>
Run TimeRun(Call &&call)
{
    // Sums left by the previous run are cleared, and the recording started, before the clock is
    // read, so neither counts as part of the call.
    std::fill(inside, inside + KindCount, 0);
    std::fill(calls, calls + KindCount, 0);
    StartRecording();
    const LONGLONG start = Now();
    call();
    Run run{Milliseconds(Now() - start), {}, {}};
    for (int kind = 0; kind < KindCount; ++kind) {
        run.insideMs[kind] = Milliseconds(inside[kind]);
        run.calls[kind] = calls[kind];
    }
    return run;
}

struct Spread {
    double minimum;
    double median;
};

template <typename Figure>
Spread SpreadOf(const std::vector<Run> &runs, Figure figure)
{
    std::vector<double> values;
    for (const Run &run : runs)
        values.push_back(figure(run));
    std::sort(values.begin(), values.end());
    // Needs at least one run, which the callers' check of `runs` ensures. With an even number the
    // upper of the two middle values is taken: of four sorted runs, the third.
    return {values.front(), values[values.size() / 2]};
}

std::string Text(const Spread &spread, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f / %.*f ms", decimals, spread.minimum, decimals, spread.median);
    return text;
}

// Wall time and how far it goes beyond the waits; the time inside the imports by kind, with the
// median cost of one call; and the library's own share, the wall time less all of those.
void PrintRuns(std::FILE *to, const std::string &what, const std::vector<Run> &runs, std::uint32_t waitsMs)
{
    const Spread wall = SpreadOf(runs, [](const Run &r) { return r.wallMs; });
    const Spread over = SpreadOf(runs, [waitsMs](const Run &r) { return r.wallMs - waitsMs; });
    std::fprintf(to, "%s\n", what.c_str());
    std::fprintf(to, "  wall time            %s (waits %u ms)\n", Text(wall, 3).c_str(),
                 static_cast<unsigned>(waitsMs));
    // Waits of 500 ms and a median wall time of 510 ms give a median of 10 ms beyond the waits,
    // 2.0 % of them. Without waits the percentage would divide by zero, so the line is left out,
    // as for Wlan_Connect.
    if (waitsMs != 0)
        std::fprintf(to, "  beyond the waits     %s (%.1f %% of the waits, median)\n", Text(over, 3).c_str(),
                     100.0 * over.median / waitsMs);
    for (int kind = 0; kind < KindCount; ++kind) {
        // The first run's count stands for all of them and divides the median below, so a kind it
        // did not call is left out.
        const int count = runs.front().calls[kind];
        if (count == 0)
            continue;
        const Spread spread = SpreadOf(runs, [kind](const Run &r) { return r.insideMs[kind]; });
        // A wait's own length is not the runtime's cost: what it adds is the time beyond it.
        const bool wait = kind == static_cast<int>(Kind::Wait);
        // Five sleeps specified at 500 ms in total, with a median of 505 ms inside Sleep, print
        // 1.000 ms each beyond its wait.
        std::fprintf(to, "  %-20s %s (%d %s, %.3f ms each%s)\n", KindNames[kind], Text(spread, 3).c_str(), count,
                     count == 1 ? "call" : "calls", (wait ? spread.median - waitsMs : spread.median) / count,
                     wait ? " beyond its wait" : "");
    }
    // The share is worked out run by run and only then sorted, so its median need not equal the
    // difference of the medians printed above.
    std::fprintf(to, "  library's own share  %s\n",
                 Text(SpreadOf(runs, [](const Run &r) { return r.wallMs - r.InsideMs(); }), 4).c_str());
}

// The first row of the shared table that measures the device with answers.
const mc::MeasurementCase *RowFor(std::uint16_t deviceId)
{
    for (const mc::MeasurementCase &row : mc::MeasurementCases) {
        if (row.deviceId == deviceId && row.queries == mc::Queries::Answer && !row.rejectSelection)
            return &row;
    }
    return nullptr;
}

constexpr char DebuggedReportFile[] = "performance-debugged.txt";

// `runs` measurements on the adapter that is running for `row`, and their figures; false, with a
// line saying why, when one measured another value than the row's.
bool MeasureRuns(std::FILE *to, quentar_dll::Library *library, const mc::DeviceProcedure &procedure,
                 const mc::MeasurementCase &row, int runs, const std::string &what)
{
    std::vector<Run> measured;
    for (int i = 0; i < runs; ++i) {
        int value = 0;
        measured.push_back(TimeRun([&] { library->GetAntRSSI(row.antenna, &value); }));
        // A wrong value ends the measurement before any figures are printed, so that a call that
        // failed early is not reported as a fast one.
        if (value != row.expectedResult) {
            std::fprintf(to, "%s: not measured: expected %d, got %d\n", what.c_str(), row.expectedResult, value);
            return false;
        }
    }
    PrintRuns(to, what, measured, procedure.totalWait);
    return true;
}

// The same measurements in a child process that this host debugs, reading every trace line as a
// debugger does; the child writes its figures to a file, which is printed here.
bool MeasureDebugged(const mc::DeviceProcedure &procedure, int runs, const std::string &what)
{
    const std::string file = HostFolder() + DebuggedReportFile;
    // A report left by an earlier run would otherwise be printed as this one's if the child ended
    // before opening the file.
    DeleteFileA(file.c_str());
    // The child's arguments are its role, the number of runs and the device id in decimal. It
    // starts no adapter but measures on the one the caller keeps running.
    const Debugged debugged = RunUnderDebugger("\"" + HostPath() + "\" " + PerformanceChildRole + " " +
                                               std::to_string(runs) + " " + std::to_string(procedure.deviceId));
    // Printed before the exit code is looked at, because the child's line about a wrong value is
    // in the file too.
    std::printf("%s", ReadFileBytes(file).c_str());
    if (!debugged.ran || debugged.exitCode != 0) {
        std::printf("%s with a debugger: not measured: %s\n", what.c_str(),
                    debugged.ran ? "the child failed" : debugged.why.c_str());
        return false;
    }
    return true;
}

bool ReportMeasurements(quentar_dll::Library *library, int runs)
{
    bool all = true;
    for (const mc::DeviceProcedure &procedure : mc::DeviceProcedures) {
        char what[64];
        std::snprintf(what, sizeof what, "GetAntRSSI on device 0x%04X", procedure.deviceId);
        const mc::MeasurementCase *row = RowFor(procedure.deviceId);
        RunningAdapters adapters;
        std::string why = "no row of the measurement table";
        if (row == nullptr || !adapters.Start({AdapterFor(*row, procedure, sim::PciDeviceName(row->deviceId))}, &why)) {
            std::printf("%s: not measured: %s\n", what, why.c_str());
            all = false;
            continue;
        }
        // The call stands left of && so that it is made even after an earlier failure; the other
        // way round, one failed device would keep the rest from being measured.
        all = MeasureRuns(stdout, library, procedure, *row, runs, what) && all;
        if (procedure.traceLines != 0)
            all = MeasureDebugged(procedure, runs, what) && all;
    }
    return all;
}

bool ReportConnect(quentar_dll::Library *library, int runs)
{
    constexpr char what[] = "Wlan_Connect on a connected interface";
    // GetModuleHandleA finds a module already in the process without loading it; a null handle, or
    // a module without the scenario function, ends this part of the report.
    HMODULE wlan = GetModuleHandleA("wlanapi.dll");
    const auto load = wlan != nullptr ? quentar_dll::Resolve<wlancontrol::LoadScenarioFunction>(
                                            wlan, wlancontrol::LoadScenarioName)
                                      : nullptr;
    if (load == nullptr) {
        std::printf("%s: not measured: the simulated wlanapi.dll is not loaded\n", what);
        return false;
    }
    // Any GUID serves: the library takes the interface's from the list.
    const GUID interfaceGuid = {0x6c2d4f8a, 0x1b3e, 0x4c5d, {0x9e, 0x7f, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}};
    const wlansim::Scenario scenario = cc::ScenarioOf({true, true, true, cc::TestNetwork, 0, 0}, interfaceGuid);
    load(&scenario);
    std::vector<Run> measured;
    for (int i = 0; i < runs; ++i) {
        int connected = 0;
        // Keeps the library's printing out of the report. It begins before the timing and is
        // finished right after it, as the message and figures below must reach the real standard
        // output.
        OutputCapture discarded;
        measured.push_back(TimeRun([&] { connected = library->Wlan_Connect(cc::TestNetwork); }));
        discarded.Finish();
        if (connected != 1) {
            std::printf("%s: not measured: expected 1, got %d\n", what, connected);
            return false;
        }
    }
    PrintRuns(stdout, what, measured, 0);
    return true;
}

} // namespace

int RunPerformanceReport(int runs)
{
    quentar_dll::Library library;
    std::string why = "no runs";
    // The conditions run left to right: with no runs, `why` keeps its first text and nothing is
    // loaded, and imports are replaced only in a library that was loaded. Requiring one run also
    // keeps SpreadOf from an empty list.
    bool all = runs >= 1 && quentar_dll::Load(&library, &why) && TimeImports(library.module, &why);
    if (!all) {
        std::printf("performance: cannot time the library: %s\n", why.c_str());
    } else {
        std::printf("QUENTAR.dll under this runtime, %d runs each: minimum / median\n", runs);
        all = ReportMeasurements(&library, runs);
        all = ReportConnect(&library, runs) && all;
    }
    std::fflush(stdout);
    quentar_dll::Unload(&library);
    RemoveAdapterServices();
    return all ? 0 : 1;
}

int RunPerformanceChild(int runs, std::uint16_t deviceId)
{
    quentar_dll::Library library;
    std::string why;
    const mc::DeviceProcedure *procedure = mc::ProcedureOf(deviceId);
    const mc::MeasurementCase *row = RowFor(deviceId);
    // Closed when the function returns, which writes out the figures before the child ends and the
    // parent reads them. unique_ptr does not call fclose for a null pointer.
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> to(
        std::fopen((HostFolder() + DebuggedReportFile).c_str(), "wb"), std::fclose);
    bool all = to != nullptr && procedure != nullptr && row != nullptr && runs >= 1 &&
               quentar_dll::Load(&library, &why) && TimeImports(library.module, &why);
    if (all) {
        char what[96];
        std::snprintf(what, sizeof what, "GetAntRSSI on device 0x%04X with a debugger reading its output", deviceId);
        all = MeasureRuns(to.get(), &library, *procedure, *row, runs, what);
    }
    quentar_dll::Unload(&library);
    return all ? 0 : 1;
}
