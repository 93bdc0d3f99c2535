// No output is lost silently: a write that fails (a full device, a pipe whose reader is gone) ends
// the program with one line on standard error and exit status 74, and a standard descriptor the
// program was started without is the null device's, never a file the program opens.
#include <gtest/gtest.h>

#include <poll.h>

#include <csignal>

#include "tests/station/run_tool.h"

namespace {

// The tests start the program with its standard streams on a full device, on a pipe or closed, and
// judge it by exit status and standard error. RunWith forks, sets up the streams as Streams says,
// runs the tool and waits for it before reading the scratch files. The pipe test forks by itself,
// since it has to drop the reader while the program is still running.
struct Streams {
    const char *out = nullptr; // a path to open standard output on; nullptr: the scratch file
    const char *err = nullptr;
    std::vector<int> closed;   // descriptors the program starts without
};

// The scratch files have the same names in each call and are emptied on opening, so calls must
// follow one another and not overlap.
ToolRun RunWith(const std::vector<std::string> &arguments, const Streams &streams)
{
    const std::string out = ScratchFolder() + "/stdout", err = ScratchFolder() + "/stderr";
    const pid_t child = fork();
    if (child == 0) {
        const int outFd = open(streams.out != nullptr ? streams.out : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = open(streams.err != nullptr ? streams.err : err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        // The copies on 1 and 2 stay open. Without these closes the program would inherit two
        // further descriptors.
        close(outFd);
        close(errFd);
        // This has to follow the dup2 calls, which would fill 1 and 2 again. A closed number is
        // the lowest free one, so the next file the program opens would get it unless the program
        // guards against that.
        for (const int descriptor : streams.closed)
            close(descriptor);
        SetChildEnvironment({});
        // The child must not come back from here, or it would go on with the parent's half below.
        ExecTool(arguments);
    }
    ToolRun run;
    int status = 0;
    // A failed fork or an end by a signal leaves the status as ToolRun sets it at first.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = streams.out != nullptr ? "" : ReadWhole(out);
    run.err = streams.err != nullptr ? "" : ReadWhole(err);
    return run;
}

// /dev/full answers each write with ENOSPC, and the end of this line is the system's text for that
// error.
const std::string OutputFull = "quentar: cannot write standard output: No space left on device\n";

TEST(StationOutput, AFailedWriteEndsInStatus74WithOneLine)
{
    const char *full = "/dev/full";
    const struct {
        std::vector<std::string> arguments;
        Streams streams;
        std::string err; // the last line of standard error
    } rows[] = {
        {{"rssi"}, {full, nullptr, {}}, OutputFull},
        {{"--json", "rssi", "--antenna", "1"}, {full, nullptr, {}}, OutputFull},
        {{"check", "--min", "-70"}, {full, nullptr, {}}, OutputFull},
        {{"--json", "check", "--min", "-70", "--max-imbalance", "10"}, {full, nullptr, {}}, OutputFull},
        {{"monitor"}, {full, nullptr, {}}, OutputFull}, // no count: only the failed write ends it
        {{"--json", "monitor"}, {full, nullptr, {}}, OutputFull},
        {{"connect", "QUENTAR-TEST"}, {full, nullptr, {}}, OutputFull},
        {{"--json", "connect", "QUENTAR-TEST"}, {full, nullptr, {}}, OutputFull},
        {{"disconnect"}, {full, nullptr, {}}, OutputFull},
        {{"--json", "status"}, {full, nullptr, {}}, OutputFull},
        {{"status"}, {full, nullptr, {}}, OutputFull},
        {{"--help"}, {full, nullptr, {}}, OutputFull},
        {{"--version"}, {full, nullptr, {}}, OutputFull},
        {{"--json", "monitor", "--csv", full}, {nullptr, nullptr, {}}, "quentar: cannot write /dev/full: No space left on device\n"},
        // Standard error itself: nothing can say so, the status does.
        {{"check"}, {nullptr, full, {}}, ""},
        {{"--scenario", "/nonexistent.json", "rssi"}, {nullptr, full, {}}, ""},
    };
    for (const auto &row : rows) {
        const ToolRun run = RunWith(row.arguments, row.streams);
        // The rows have no names, so the printed argument list tells them apart in a failure.
        const std::string shown = testing::PrintToString(row.arguments);
        EXPECT_EQ(run.status, 74) << shown << ": " << run.err;
        // The search starts before the final newline: in "a\nb\n" it starts at index 2, finds the
        // newline at 1 and leaves "b\n". A text of one line has no such newline and is taken
        // whole. Below two characters the start is 0, because the unsigned subtraction would wrap.
        // Earlier lines may be there, such as those the library prints during connect.
        const std::size_t last = run.err.rfind('\n', run.err.size() < 2 ? 0 : run.err.size() - 2);
        const std::string lastLine = last == std::string::npos ? run.err : run.err.substr(last + 1);
        EXPECT_EQ(lastLine, row.err) << shown << ": standard error was\n" << run.err;
    }
}

// `quentar --json monitor | head -1`, with SIGPIPE ignored as many runtimes leave it, or not.
TEST(StationOutput, MonitorEndsWhenThePipesReaderIsGone)
{
    for (const bool ignored : {true, false}) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const std::string err = ScratchFolder() + "/pipe-stderr";
        const pid_t child = fork();
        if (child == 0) {
            dup2(ends[1], STDOUT_FILENO);
            // If the child kept the read end, the pipe would always have a reader and writing to
            // it would never fail.
            close(ends[0]);
            close(ends[1]);
            const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(errFd, STDERR_FILENO);
            // An ignored signal stays ignored across exec. The write then fails with EPIPE, and
            // the program itself has to end with 74; otherwise the signal ends it.
            std::signal(SIGPIPE, ignored ? SIG_IGN : SIG_DFL);
            SetChildEnvironment({});
            ExecTool({"--json", "monitor"});
        }
        // With the parent's write end closed, the read below sees end of file if the child dies
        // early, instead of waiting for ever.
        close(ends[1]);
        char line[512];
        // Waiting for the first output makes sure that the reader leaves while monitor is at work.
        EXPECT_GT(read(ends[0], line, sizeof line), 0) << "ignored " << ignored << ": a first line";
        close(ends[0]);
        int status = 0;
        pid_t ended = 0;
        // 1000 waits of 10 ms give the program 10 s. WNOHANG makes waitpid return 0 while the
        // child is still running.
        for (int wait = 0; wait < 1000 && ended == 0; ++wait) {
            ended = waitpid(child, &status, WNOHANG);
            if (ended == 0)
                poll(nullptr, 0, 10);
        }
        if (ended == 0) {
            // The child is killed and collected, so a monitor that never ends does not outlive the
            // test.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "ignored " << ignored << ": monitor still ran 10 s after its reader left";
            continue;
        }
        if (ignored) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 74);
            EXPECT_EQ(ReadWhole(err), "quentar: cannot write standard output: Broken pipe\n");
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
        }
    }
}

TEST(StationOutput, ClosedStandardDescriptorsAreTheNullDevice)
{
    const std::string csv = ScratchFolder() + "/closed.csv";
    // In JSON mode these lines of the library go to standard error, so that standard output holds
    // JSON only.
    const std::string connected = "check for connection...Disconnected\nIscconect AP return value: 1\n"
                                  "check for connection...Connected\nIscconect AP return value: 0\n";
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        std::vector<int> closed;
        std::string err;
    } rows[] = {
        {"monitor's CSV file does not take standard output", {"monitor", "--count", "2", "--csv", csv},
         {STDOUT_FILENO}, ""},
        {"monitor's CSV file does not take standard input", {"monitor", "--count", "2", "--csv", csv},
         {STDIN_FILENO, STDOUT_FILENO}, ""},
        {"the JSON of connect is not moved to standard error", {"--json", "connect", "QUENTAR-TEST"}, {STDOUT_FILENO},
         connected},
        {"all three closed", {"--json", "monitor", "--count", "2", "--csv", csv},
         {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}, ""},
    };
    for (const auto &row : rows) {
        // A file left by the row before could otherwise pass for this row's result.
        std::remove(csv.c_str());
        const ToolRun run = RunWith(row.arguments, {nullptr, nullptr, row.closed});
        EXPECT_EQ(run.status, 0) << row.name << ": " << run.err;
        EXPECT_EQ(run.err, row.err) << row.name;
        // Only the rows that end in the CSV path write the file; the connect row does not.
        if (row.arguments.back() == csv) {
            // The exact contents matter: had the file taken descriptor 1, the lines of monitor for
            // standard output would stand among the CSV rows.
            EXPECT_EQ(ReadWhole(csv), "elapsed_s,antenna_0_dbm,antenna_1_dbm\n0.9,-57,-64\n1.8,-57,-64\n") << row.name;
        }
    }
}

} // namespace
