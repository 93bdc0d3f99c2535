// The 64-bit host's checks of QUENTAR64.dll, run in a 64-bit prefix beside the 32-bit library, the
// station program and the doubles: the shared case tables through the bridge, and the helper's life.
#ifndef QUENTAR_WIN_HOST64_SUITE_H
#define QUENTAR_WIN_HOST64_SUITE_H

#include <string>

#include "tests/wine64/bridge_library.h"

// This host's own folder and path, with a trailing backslash for the folder.
std::string HostFolder();
std::string HostPath();

void TestBridgeExports(bridge_dll::Library *library);
void TestBridgeMeasurement(bridge_dll::Library *library);
void TestBridgeConnection(bridge_dll::Library *library);
void TestHelperLife(bridge_dll::Library *library);

// The helper of this process (quentar.exe started by the bridge), or 0 when none runs.
DWORD HelperProcessId();

// The bridge's timings on standard output (scripts/bench.sh); the exit code.
constexpr int DefaultBenchmarkRuns = 5;
int RunBenchmark(int runs);

// A child role: loads the bridge, makes one call, prints the helper's process id on standard
// output, then exits (`stay` false) or waits to be killed.
constexpr char CallChildRole[] = "call-child";
int RunCallChild(bool stay);

#endif
