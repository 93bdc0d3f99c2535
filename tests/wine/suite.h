// The test functions of the conformance run, one per operation, and the child roles the host
// plays when it runs a call in a process of its own.
#ifndef QUENTAR_WIN_SUITE_H
#define QUENTAR_WIN_SUITE_H

#include <string>

#include "tests/wine/library.h"

void TestExports(quentar_dll::Library *library);
// The adapter driver stand-in against the table of set and query requests that the native one runs.
void TestDriverContract();
void TestGetAntRSSI(quentar_dll::Library *library);
void TestAdapterDiscovery(quentar_dll::Library *library);
void TestDebuggerTrace();
void TestWlanConnect(quentar_dll::Library *library);
void TestWlanDisconnect(quentar_dll::Library *library);
void TestWlanHeapFailures(quentar_dll::Library *library);
void TestGetAntRSSIHeapFailures(quentar_dll::Library *library);
void TestSystemWlan();
// Runs before QUENTAR.dll is loaded: it loads the system's own rpcrt4.dll and wlanapi.dll.
void TestSystemApiContract();
void TestLongRuns(quentar_dll::Library *library);

// Child roles: a measurement whose debugger output the parent reads, and both connection entry
// points on the system's own wireless LAN API. Each returns the child's exit code.
constexpr char TraceChildRole[] = "trace-child";
constexpr char SystemWlanChildRole[] = "system-wlan-child";
int RunTraceChild(unsigned short antenna);
int RunSystemWlanChild();

#endif
