// The conformance run of QUENTAR.dll: loads it as a host does and checks, case by case, what a
// host can see. Prints one line per failed case and ends with "N passed, N failed". With
// --unit NAME it runs one unit of the table below (exit status 64 for a name it does not know).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/wine/adapters.h"
#include "tests/wine/performance_report.h"
#include "tests/wine/recorder.h"
#include "tests/wine/report.h"
#include "tests/wine/suite.h"

namespace {

// What a unit needs: the system's own libraries before QUENTAR.dll is loaded, or QUENTAR.dll loaded.
enum class Needs { NothingLoaded, Library };

struct Unit {
    const char *name;
    Needs needs;
    void (*run)(quentar_dll::Library *library);
};

// The units of the run, in the order a whole run takes them. CTest runs each as a test of its own
// (`conformance.exe --unit NAME`); win/CMakeLists.txt reads the names from the lines of this table.
const Unit Units[] = {
    {"system-api", Needs::NothingLoaded, [](quentar_dll::Library *) { TestSystemApiContract(); }},
    {"exports", Needs::Library, TestExports},
    {"driver-contract", Needs::Library, [](quentar_dll::Library *) { TestDriverContract(); }},
    {"measurement", Needs::Library, TestGetAntRSSI},
    {"discovery", Needs::Library, TestAdapterDiscovery},
    {"measurement-heap", Needs::Library, TestGetAntRSSIHeapFailures},
    {"trace", Needs::Library, [](quentar_dll::Library *) { TestDebuggerTrace(); }},
    {"connect", Needs::Library, TestWlanConnect},
    {"disconnect", Needs::Library, TestWlanDisconnect},
    {"connect-heap", Needs::Library, TestWlanHeapFailures},
    {"long-runs", Needs::Library, TestLongRuns},
    {"system-wlan", Needs::Library, [](quentar_dll::Library *) { TestSystemWlan(); }},
};

constexpr char UnitOption[] = "--unit";

// Runs the units that `chosen` picks (all when it is null), loading the library once before the first
// unit that needs it.
int RunUnits(const char *chosen)
{
    // A process's first debug output opens the system's named-object directory and its debug-output
    // mutex, both kept to its end: opened here, so that no unit run alone counts them as its own.
    OutputDebugStringA("");
    // The library's waits pass on the host's clock, except in the rows that time them (RealWaits).
    SetWaits(Waits::Virtual);
    quentar_dll::Library library;
    bool tried = false;
    bool loaded = false;
    for (const Unit &unit : Units) {
        if (chosen != nullptr && std::strcmp(chosen, unit.name) != 0)
            continue;
        if (unit.needs == Needs::Library && !tried) {
            tried = true;
            std::string why;
            Case load("LoadLibraryA(QUENTAR.dll)");
            loaded = quentar_dll::Load(&library, &why);
            load.Expect(loaded, "load", "the library with its six exports", why);
        }
        // A unit may unload the library and load it again itself; the first load decides.
        if (unit.needs == Needs::NothingLoaded || loaded)
            unit.run(&library);
    }
    quentar_dll::Unload(&library);
    RemoveAdapterServices();
    return FinishReport();
}

bool IsUnit(const char *name)
{
    for (const Unit &unit : Units) {
        if (std::strcmp(name, unit.name) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], TraceChildRole) == 0)
        return RunTraceChild(static_cast<unsigned short>(std::strtoul(argv[2], nullptr, 0)));
    if (argc == 2 && std::strcmp(argv[1], SystemWlanChildRole) == 0)
        return RunSystemWlanChild();
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], PerformanceOption) == 0)
        return RunPerformanceReport(argc == 3 ? std::atoi(argv[2]) : DefaultPerformanceRuns);
    if (argc == 4 && std::strcmp(argv[1], PerformanceChildRole) == 0)
        return RunPerformanceChild(std::atoi(argv[2]), static_cast<std::uint16_t>(std::strtoul(argv[3], nullptr, 0)));
    if (argc == 3 && std::strcmp(argv[1], UnitOption) == 0) {
        if (!IsUnit(argv[2])) {
            std::fprintf(stderr, "conformance: no unit \"%s\"\n", argv[2]);
            return 64;
        }
        return RunUnits(argv[2]);
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: conformance.exe [--unit NAME]\n");
        return 64;
    }
    return RunUnits(nullptr);
}
