// What differs between the two builds of the station program: how the library is reached (QUENTAR.dll
// by LoadLibrary on Windows, libquentar.so on the simulated machine natively), the options that
// only one build has, the clock and the console.
#ifndef QUENTAR_TOOLS_HOST_H
#define QUENTAR_TOOLS_HOST_H

#include <cstdio>
#include <string>

#include "quentar.h"
#include "station/command_line.h"

namespace station {

struct Library {
    decltype(&::GetAntRSSI) GetAntRSSI = nullptr;
    decltype(&::Wlan_Connect) Wlan_Connect = nullptr;
    decltype(&::Wlan_Disconnect) Wlan_Disconnect = nullptr;
    std::string version; // the library's file version, "1.0.0.0"
};

// --dll PATH on Windows; --scenario FILE and --trace on the simulated machine.
struct HostOptions {
    std::string dll;
    std::string scenario;
    bool trace = false;
};
void AddHostOptions(cli::Command app, HostOptions *options);

enum class Opened { Ready, BadUsage, NotLoadable };
// Makes the library callable. Otherwise `why` says in one line what went wrong.
Opened OpenLibrary(const HostOptions &options, Library *library, std::string *why);

// Opens each of standard input, output and error that the program was started without on the null
// device, so that no file the program opens later takes its place.
void OpenClosedStandardStreams();

// Seconds on a clock that moves with the library's waits.
double NowSeconds();

// A terminal that takes the escape sequences of the chart and the progress line.
bool IsTerminal(std::FILE *stream);

// While it lives, what is written to standard output goes to standard error (the library's progress
// lines in JSON mode, which keeps standard output for the JSON alone).
class StdoutToStderr {
public:
    StdoutToStderr();
    ~StdoutToStderr();
    StdoutToStderr(const StdoutToStderr &) = delete;
    StdoutToStderr &operator=(const StdoutToStderr &) = delete;

private:
    int saved_ = -1;
};

} // namespace station

#endif
