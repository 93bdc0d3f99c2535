// A child process run under this host as its debugger: every line of its debugger output as the
// debugger receives it, and its exit code.
#ifndef QUENTAR_WIN_DEBUGGER_H
#define QUENTAR_WIN_DEBUGGER_H

#include <windows.h>

#include <string>
#include <vector>

struct Debugged {
    bool ran = false;
    std::string why;
    DWORD exitCode = 0;
    std::vector<std::string> lines;
};

Debugged RunUnderDebugger(const std::string &commandLine);

#endif
