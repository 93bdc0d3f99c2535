// The commands of the station program. Each writes its result for people, or with --json exactly
// one JSON object per result on standard output, and returns the exit status.
#ifndef QUENTAR_TOOLS_COMMANDS_H
#define QUENTAR_TOOLS_COMMANDS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "station/seam.h"
#include "station/limits_file.h"
#include "station/log/check_log.h"
#include "station/log/log_commands.h"
#include "station/report/report_command.h"

namespace station {

struct Context {
    Library library;
    bool json = false;
    bool progress = false; // a progress line on standard error while the library works
};

struct Arguments {
    std::string antenna = "both";
    std::optional<std::int32_t> minDbm;
    std::optional<std::int32_t> maxDbm;
    std::optional<std::int64_t> maxImbalanceDb;
    std::optional<std::int32_t> plausibleMinDbm;
    std::optional<std::int32_t> plausibleMaxDbm;
    std::string limits;                  // a limits file
    std::vector<std::string> readings;   // antenna 0 and 1 measured by a host of the library: dBm or "none"
    // check: the limits file's values with the options over them, resolved before anything runs.
    Limits resolved;
    std::optional<LimitsFile> limitsFile;
    std::optional<unsigned> count;
    std::string csv;
    std::string network;
    log::RecordOptions record; // check: the unit, the station and the log
    log::LogArguments logging;  // log show|export|sync
    report::ReportArguments report;
};

// Before anything runs: the limits of `check` from its file and options. Otherwise `why` is the
// line of refusal.
bool PrepareCheck(Arguments *arguments, std::string *why);

int RunRssi(const Context &context, const Arguments &arguments);
int RunCheck(const Context &context, const Arguments &arguments);
int RunMonitor(const Context &context, const Arguments &arguments);
int RunConnect(const Context &context, const Arguments &arguments);
int RunDisconnect(const Context &context, const Arguments &arguments);
int RunStatus(const Context &context, const Arguments &arguments);
int RunDiagnose(const Context &context, const Arguments &arguments);
int RunLog(const Context &context, const Arguments &arguments);
int RunReport(const Context &context, const Arguments &arguments);

} // namespace station

#endif
