// Runs a host of the released QUENTAR.dll against a simulated 0x002A adapter: the host inherits
// this program's standard output and error and its exit code becomes this program's.
//   bundle_check --expected   prints the value GetAntRSSI(0) measures on that adapter
//   bundle_check HOST.exe     runs HOST.exe (from this program's folder) while the adapter runs
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/wine/adapters.h"
#include "tests/wine/measurement_fixture.h"
#include "sim/model/pci_device_name.h"

namespace {

namespace mc = measurement_cases;

constexpr DWORD HostTimeoutMs = 60000;
constexpr int NotRun = 3;

const mc::MeasurementCase &Row()
{
    for (const mc::MeasurementCase &row : mc::MeasurementCases) {
        if (row.deviceId == 0x002A && row.antenna == 0 && row.queries == mc::Queries::Answer)
            return row;
    }
    return mc::MeasurementCases[0];
}

int RunHost(const char *host)
{
    RunningAdapters adapters;
    std::string why;
    if (!adapters.Start({AdapterFor(Row(), *mc::ProcedureOf(Row().deviceId), sim::PciDeviceName(Row().deviceId))}, &why)) {
        std::fprintf(stderr, "bundle_check: the simulated adapter did not start: %s\n", why.c_str());
        return NotRun;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string command = std::string("\"") + host + "\"";
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "bundle_check: cannot start %s (error %lu)\n", host, GetLastError());
        return NotRun;
    }
    DWORD code = NotRun;
    if (WaitForSingleObject(process.hProcess, HostTimeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, NotRun);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bundle_check --expected | bundle_check HOST.exe\n");
        return 64;
    }
    if (std::strcmp(argv[1], "--expected") == 0) {
        std::printf("%d\n", static_cast<int>(Row().expectedResult));
        return 0;
    }
    const int code = RunHost(argv[1]);
    RemoveAdapterServices();
    return code;
}
