// The 64-bit host of QUENTAR64.dll. Prints one line per failed case and ends with
// "N passed, N failed". With --create-adapter-services it only creates the simulated driver's
// services, as a 64-bit program, for the 32-bit hosts of the same prefix; with --benchmark [RUNS]
// it prints the bridge's timings instead.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/wine/adapters.h"
#include "tests/wine/report.h"
#include "tests/wine64/suite.h"

std::string HostPath()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length);
}

std::string HostFolder()
{
    const std::string path = HostPath();
    return path.substr(0, path.find_last_of('\\') + 1);
}

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--create-adapter-services") == 0) {
        std::string why;
        if (CreateAdapterServices(&why))
            return 0;
        std::fprintf(stderr, "host64: %s\n", why.c_str());
        return 1;
    }
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "--benchmark") == 0)
        return RunBenchmark(argc == 3 ? std::atoi(argv[2]) : DefaultBenchmarkRuns);
    if (argc == 3 && std::strcmp(argv[1], CallChildRole) == 0)
        return RunCallChild(std::strcmp(argv[2], "stay") == 0);

    bridge_dll::Library library;
    std::string why;
    {
        Case load("LoadLibraryA(QUENTAR64.dll)");
        load.Expect(bridge_dll::Load(&library, HostFolder(), &why), "load", "the bridge with its six exports", why);
    }
    if (library.module != nullptr) {
        TestBridgeExports(&library);
        TestBridgeMeasurement(&library);
        TestBridgeConnection(&library);
        TestHelperLife(&library);
    }
    bridge_dll::Unload(&library);
    RemoveAdapterServices();
    return FinishReport();
}
