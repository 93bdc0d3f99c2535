// The report as one self-contained HTML page: inline CSS and SVG, no script, nothing fetched, and
// readable printed.
#ifndef QUENTAR_TOOLS_REPORT_HTML_PAGE_H
#define QUENTAR_TOOLS_REPORT_HTML_PAGE_H

#include <string>
#include <vector>

#include "station/report/analysis.h"
#include "station/report/svg_charts.h"

namespace station::report {

// Every chart of the report, in the page's order.
std::vector<Chart> Charts(const Report &report);

// `source` names the log as people know it (never with a password).
std::string Page(const Report &report, const std::string &source);

// A share as a percentage for people, or a dash when there is nothing to divide.
std::string Percent(long part, long whole);

} // namespace station::report

#endif
