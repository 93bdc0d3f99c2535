// The bridge's cost, for docs/performance.md: the wall time of the calls that the 32-bit host's
// performance report (conformance.exe --performance) times on QUENTAR.dll directly, here through
// QUENTAR64.dll, and the first call of a fresh load, which starts the helper.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "tests/wine/adapters.h"
#include "tests/wine/capture.h"
#include "tests/cases/connect_cases.h"
#include "tests/cases/measurement_cases.h"
#include "tests/wine/measurement_fixture.h"
#include "sim/model/pci_device_name.h"
#include "tests/wine64/suite.h"

namespace mc = measurement_cases;

namespace {

// Dividing as doubles keeps fractions of a millisecond: 25,000 ticks at 10,000,000 per second are
// 2.5 ms. The counter's origin is arbitrary, so only differences between two readings mean
// anything.
double NowMs()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Spread {
    double minimum;
    double median;
};

// Sorts its own copy, leaving the caller's order alone. The list must not be empty. For an even
// count the upper middle value is taken: of four times, the third smallest.
Spread SpreadOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

void Print(const char *what, const std::vector<double> &times)
{
    const Spread spread = SpreadOf(times);
    std::printf("%-58s %9.3f / %9.3f ms\n", what, spread.minimum, spread.median);
}

// Times each call separately, and the clock is read before the result is stored, so growth of the
// vector is not counted.
template <typename Call>
std::vector<double> Timed(int runs, Call call)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = NowMs();
        call();
        times.push_back(NowMs() - start);
    }
    return times;
}

} // namespace

int RunBenchmark(int runs)
{
    // At least one run, because SpreadOf needs a time to work on.
    if (runs < 1)
        runs = 1;
    bridge_dll::Library library;
    std::string why;
    std::printf("QUENTAR64.dll under this runtime, %d runs each: minimum / median\n", runs);
    int result = 0;
    std::vector<double> first, later;
    for (int i = 0; i < runs; ++i) {
        // Load drops the previous load first, so each round's first GetAntRSSI meets a fresh
        // bridge. The load itself stays outside the timing.
        if (!bridge_dll::Load(&library, HostFolder(), &why)) {
            std::printf("benchmark: %s\n", why.c_str());
            return 1;
        }
        first.push_back(Timed(1, [&] { library.GetAntRSSI(0, &result); }).front());
        const std::vector<double> again = Timed(1, [&] { library.GetAntRSSI(0, &result); });
        later.push_back(again.front());
    }
    Print("GetAntRSSI without adapter, first call of a fresh load", first);
    Print("GetAntRSSI without adapter, the next call", later);
    // The library returns at once for a null pointer: the bridge's round trip alone.
    Print("GetAntRSSI with a null pointer: the round trip", Timed(runs, [&] { library.GetAntRSSI(0, nullptr); }));
    for (const mc::DeviceProcedure &procedure : mc::DeviceProcedures) {
        const mc::MeasurementCase *row = nullptr;
        for (const mc::MeasurementCase &candidate : mc::MeasurementCases) {
            // Takes the first row of this device whose queries are answered and whose selection is
            // not rejected. A device without such a row, or whose adapter does not start, is left
            // out of the report.
            if (row == nullptr && candidate.deviceId == procedure.deviceId && candidate.queries == mc::Queries::Answer &&
                !candidate.rejectSelection)
                row = &candidate;
        }
        RunningAdapters adapters;
        if (row == nullptr || !adapters.Start({AdapterFor(*row, procedure, sim::PciDeviceName(row->deviceId))}, &why))
            continue;
        char what[96];
        std::snprintf(what, sizeof what, "GetAntRSSI on device 0x%04X (waits %u ms)",
                      static_cast<unsigned>(procedure.deviceId), static_cast<unsigned>(procedure.totalWait));
        Print(what, Timed(runs, [&] { library.GetAntRSSI(row->antenna, &result); }));
        // Empties the recorded trace so that lines do not pile up from one device to the next.
        bridge_dll::TakeTraceLines();
    }
    // A connected interface answers at once: two lines written, no wait.
    const std::string path = HostFolder() + "bridge-benchmark.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything is told to read it.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << R"({"wlan":{"interfaces":[{"guid":")" << connect_cases::InterfaceGuid << R"(","state":"connected"}]}})";
    // Set before the bridge is loaded, because a helper process inherits the environment as it is
    // when it starts.
    SetEnvironmentVariableA("QUENTAR_SIM_SCENARIO", path.c_str());
    if (bridge_dll::Load(&library, HostFolder(), &why)) {
        // An untimed call starts the helper, so its start-up is not counted in the first
        // Wlan_Connect.
        library.GetAntRSSI(0, &result);
        OutputCapture discarded;
        const std::vector<double> connect = Timed(runs, [&] { library.Wlan_Connect(connect_cases::TestNetwork); });
        // Capture ends before the next Print, which would otherwise be swallowed with the lines of
        // the calls.
        discarded.Finish();
        Print("Wlan_Connect on a connected interface", connect);
    }
    bridge_dll::Unload(&library);
    SetEnvironmentVariableA("QUENTAR_SIM_SCENARIO", nullptr);
    DeleteFileA(path.c_str());
    RemoveAdapterServices();
    return 0;
}
