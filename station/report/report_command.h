// `quentar report`: the line report from the station log, as a page (and standalone SVG charts)
// for people and JSON Lines for machines. Exit 0 with no flag, 1 with any, so a nightly job alerts.
#ifndef QUENTAR_TOOLS_REPORT_REPORT_COMMAND_H
#define QUENTAR_TOOLS_REPORT_REPORT_COMMAND_H

#include <cstddef>
#include <string>

#include "station/log/statements.h"
#include "station/command_line.h"

namespace station::report {

struct ReportArguments {
    std::string log;
    log::Filter filter;
    std::string out = "report.html";
    std::string svgDir;
    std::size_t baseline = 30;
};

void AddReportOptions(cli::Command command, ReportArguments *arguments);

int RunReport(bool json, const ReportArguments &arguments);

} // namespace station::report

#endif
