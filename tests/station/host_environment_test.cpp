// A host of libquentar.so that sets up no machine of its own (a Python program through ctypes,
// say) gets the one its environment names at its first call. Each row runs in a child process of
// its own, since the machine is chosen once a process.
#include <gtest/gtest.h>

#include "quentar.h"
#include "tests/station/run_tool.h"

namespace {

struct HostRun {
    int result = 0;
    std::string err;
};

constexpr int Untouched = 0x5eed;

HostRun MeasureInChild(const std::vector<std::string> &environment)
{
    const std::string resultFile = ScratchFolder() + "/result", errFile = ScratchFolder() + "/host-stderr";
    const pid_t child = fork();
    if (child == 0) {
        const int errFd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(errFd, STDERR_FILENO);
        SetChildEnvironment(environment);
        int result = Untouched;
        GetAntRSSI(0, &result);
        std::ofstream(resultFile) << result;
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    HostRun run;
    run.result = std::atoi(ReadWhole(resultFile).c_str());
    run.err = ReadWhole(errFile);
    return run;
}

TEST(HostEnvironment, TheFirstCallLoadsTheNamedMachine)
{
    const struct {
        const char *name;
        std::vector<std::string> environment;
        int result;
        std::string err;
    } rows[] = {
        {"no variable: the default laptop", {}, -57, ""},
        {"a scenario file", {"QUENTAR_SIM_SCENARIO=" + Example("laptop-001c")}, -53, ""},
        {"a machine without adapter", {"QUENTAR_SIM_SCENARIO=" + Example("no-adapter")}, Untouched, ""},
        {"a file that does not read: an empty machine", {"QUENTAR_SIM_SCENARIO=/nonexistent.json"}, Untouched,
         "/nonexistent.json: cannot be read\n"},
        {"a number out of range: an empty machine, not an abort",
         {"QUENTAR_SIM_SCENARIO=" + WriteScratch("overflow.json", R"({"devices": [{"adapter": {"device_id": 1e309}}]})")},
         Untouched, ScratchFolder() + "/overflow.json: (the whole file): number overflow parsing '1e309'\n"},
        // Without adapter nothing waits on the real clock it falls back to.
        {"a clock that is neither", {"QUENTAR_SIM_CLOCK=sometimes", "QUENTAR_SIM_SCENARIO=" + Example("no-adapter")},
         Untouched,
         "QUENTAR_SIM_CLOCK=sometimes: expected virtual or real\n"},
    };
    for (const auto &row : rows) {
        const HostRun run = MeasureInChild(row.environment);
        EXPECT_EQ(run.result, row.result) << row.name;
        EXPECT_EQ(run.err, row.err) << row.name;
    }
}

} // namespace
