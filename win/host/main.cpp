// The conformance run of QUENTAR.dll: loads it as a host does and checks, case by case, what a
// host can see. Prints one line per failed case and ends with "N passed, N failed".
#include <cstdlib>
#include <cstring>
#include <string>

#include "adapters.h"
#include "performance_report.h"
#include "report.h"
#include "suite.h"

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

    TestSystemApiContract();
    quentar_dll::Library library;
    std::string why;
    {
        Case load("LoadLibraryA(QUENTAR.dll)");
        load.Expect(quentar_dll::Load(&library, &why), "load", "the library with its six exports", why);
    }
    if (library.module != nullptr) {
        TestExports(&library);
        TestDriverContract();
        TestGetAntRSSI(&library);
        TestAdapterDiscovery(&library);
        TestGetAntRSSIHeapFailures(&library);
        TestDebuggerTrace();
        TestWlanConnect(&library);
        TestWlanDisconnect(&library);
        TestWlanHeapFailures(&library);
        TestLongRuns(&library);
        TestSystemWlan();
    }
    quentar_dll::Unload(&library);
    RemoveAdapterServices();
    return FinishReport();
}
