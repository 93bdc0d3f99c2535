// The report for machines: JSON Lines, one object a line: every series, every flag, one summary.
#ifndef QUENTAR_TOOLS_REPORT_JSON_LINES_H
#define QUENTAR_TOOLS_REPORT_JSON_LINES_H

#include <string>

#include "station/report/analysis.h"

namespace station::report {

std::string JsonLines(const Report &report);

} // namespace station::report

#endif
