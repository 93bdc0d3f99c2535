// The commands of the station program. Each writes its result for people, or with --json exactly
// one JSON object per result on standard output, and returns the exit status.
#ifndef QUENTAR_TOOLS_COMMANDS_H
#define QUENTAR_TOOLS_COMMANDS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host.h"
#include "log/check_log.h"
#include "log/log_commands.h"
#include "measure.h"
#include "report/report_command.h"

namespace station {

struct Context {
    Library library;
    bool json = false;
    bool progress = false; // a progress line on standard error while the library works
};

struct Arguments {
    std::string antenna = "both";
    std::int32_t minDbm = 0;
    std::optional<std::int64_t> maxImbalanceDb;
    std::optional<unsigned> count;
    std::string csv;
    std::string network;
    std::optional<std::vector<Reading>> measured; // check --measured: judged and logged, not measured
    log::RecordOptions record; // check: the unit, the station and the log
    log::LogArguments logging;  // log show|export|sync
    report::ReportArguments report;
};

int RunRssi(const Context &context, const Arguments &arguments);
int RunCheck(const Context &context, const Arguments &arguments);
int RunMonitor(const Context &context, const Arguments &arguments);
int RunConnect(const Context &context, const Arguments &arguments);
int RunDisconnect(const Context &context, const Arguments &arguments);
int RunStatus(const Context &context, const Arguments &arguments);
int RunLog(const Context &context, const Arguments &arguments);
int RunReport(const Context &context, const Arguments &arguments);

} // namespace station

#endif
