// A program run as a child process in a folder, its standard output and standard error going to
// files there, as a sequencer or a shell would run it.
#ifndef QUENTAR_WIN_CHILD_PROCESS_H
#define QUENTAR_WIN_CHILD_PROCESS_H

#include <windows.h>

#include <string>

struct ChildRun {
    bool ran = false;
    std::string why; // when it did not run to its end
    DWORD exitCode = 0;
    std::string output;
    std::string error;
};

// `command` is the whole command line; the two files are named within `folder` (which ends in '\').
ChildRun RunChildProcess(const std::string &command, const std::string &folder, const char *outputFile,
                         const char *errorFile, DWORD timeoutMs);

// The same with standard output on `output`, an inheritable handle (a pipe, say), or none at all
// (null): then `output` of the result stays empty.
ChildRun RunChildProcessOnOutput(const std::string &command, const std::string &folder, HANDLE output,
                                 const char *errorFile, DWORD timeoutMs);

#endif
