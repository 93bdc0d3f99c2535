// Where the time of a call goes under this runtime: the wall time of a measurement on each device
// and of Wlan_Connect on a connected interface, and how much of it was spent inside the system
// calls that the library imports. What remains is the library's own. A report, not a test: it
// prints figures and fails only when it cannot take them.
#ifndef QUENTAR_WIN_PERFORMANCE_REPORT_H
#define QUENTAR_WIN_PERFORMANCE_REPORT_H

#include <cstdint>

constexpr char PerformanceOption[] = "--performance";
constexpr int DefaultPerformanceRuns = 5;

// Loads the library, prints the figures of `runs` calls each; exit status 0 when every figure was taken.
int RunPerformanceReport(int runs);

// The child role of the report: the measurements of one device, run while the parent debugs this
// process; the figures go to a file in the host's folder, which the parent prints.
constexpr char PerformanceChildRole[] = "performance-child";
int RunPerformanceChild(int runs, std::uint16_t deviceId);

#endif
