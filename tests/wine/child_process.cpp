/*
 * Starts a command line in a folder and gathers its exit code and the text it wrote.
 * RunChildProcess opens the output file and passes the handle to RunChildProcessOnOutput, which
 * opens the error file, starts the child, waits for it and reads the errors back; RunChildProcess
 * then closes its handle and reads the output. A failed start or a timeout is told in `why`, with
 * `ran` left false.
 */
#include "tests/wine/child_process.h"

#include "tests/wine/capture.h"

namespace {

HANDLE Inheritable(const std::string &path)
{
    // TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &security, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

ChildRun RunChildProcessOnOutput(const std::string &command, const std::string &folder, HANDLE output,
                                 const char *errorFile, DWORD timeoutMs)
{
    ChildRun run;
    const HANDLE error = Inheritable(folder + errorFile);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    // CreateProcessA takes a non-const buffer, so it gets a copy and `command` stays untouched.
    std::string line = command;
    const BOOL started =
        CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup, &process);
    CloseHandle(error);
    if (!started) {
        run.why = "CreateProcessA failed with " + std::to_string(GetLastError());
        return run;
    }
    // Only a child that ends within `timeoutMs` sets `ran` and `exitCode`; after a timeout the
    // code stays 0.
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
        run.ran = true;
        GetExitCodeProcess(process.hProcess, &run.exitCode);
    } else {
        run.why = "the child did not end in time";
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.error = ReadFileBytes(folder + errorFile);
    return run;
}

ChildRun RunChildProcess(const std::string &command, const std::string &folder, const char *outputFile,
                         const char *errorFile, DWORD timeoutMs)
{
    const HANDLE output = Inheritable(folder + outputFile);
    ChildRun run = RunChildProcessOnOutput(command, folder, output, errorFile, timeoutMs);
    CloseHandle(output);
    run.output = ReadFileBytes(folder + outputFile);
    return run;
}
