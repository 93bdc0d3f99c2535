// The report's charts, each one standalone SVG text: inline in the page, or a file of its own.
#ifndef QUENTAR_TOOLS_REPORT_SVG_CHARTS_H
#define QUENTAR_TOOLS_REPORT_SVG_CHARTS_H

#include <string>
#include <vector>

#include "station/report/analysis.h"

namespace station::report {

// Text safe inside SVG and HTML elements and attributes.
std::string Escape(const std::string &text);

// A number for people: fixed decimals, and a dash for anything not finite.
std::string Figure(double value, int decimals = 1);

struct Chart {
    std::string name; // a file name without extension: control-st-1-fx-A-antenna-1
    std::string title;
    std::string svg;
};

// The readings of one antenna over the whole line, 1 dB bins, with the limits drawn.
Chart HistogramChart(int antenna, const std::vector<SeriesReport> &series);
// One box per series of that antenna: quartiles, whiskers at the extremes.
Chart BoxPlotChart(int antenna, const std::vector<SeriesReport> &series);
// Readings in time order, centre line and 3-sigma limits from the baseline, the EWMA, the points
// where a rule fired, and for a flagged series its first signal labelled.
Chart ControlChart(const SeriesReport &series, const std::vector<FlagReport> &flags);
// The golden unit's checks of one station's fixture, both antennas.
Chart GoldenChart(const std::vector<const GoldenSeries *> &series);

} // namespace station::report

#endif
