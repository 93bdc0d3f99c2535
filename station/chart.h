// The live chart of `monitor` on a terminal: a bar per antenna on a fixed dBm scale, the value, the
// minimum and maximum so far and a sparkline of the latest measurements. The drawing is a function
// of the state alone, so that what a screen shows can be checked line by line.
#ifndef QUENTAR_TOOLS_CHART_H
#define QUENTAR_TOOLS_CHART_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "station/measure.h"

namespace station {

constexpr std::int32_t ChartLowDbm = -100;
constexpr std::int32_t ChartHighDbm = -20;
// A line that wraps takes two rows and the redraw would no longer land on the chart: every line
// stays within the 79 columns that an 80-column terminal shows without wrapping. The widths are
// chosen so that values of four characters fit; longer ones lose the end of the sparkline.
constexpr std::size_t ChartColumns = 79;
constexpr std::size_t BarWidth = 20;
constexpr std::size_t HistoryLength = 14;
// Sparkline glyphs from the bottom of the scale to the top; a gap is a measurement without adapter.
constexpr char SparkGlyphs[] = "_.-=+*#";
constexpr char SparkGap = ' ';

struct AntennaTrace {
    int antenna = 0;
    std::optional<std::int32_t> last; // empty: no adapter at the latest measurement
    std::optional<std::int32_t> min, max;
    std::vector<std::optional<std::int32_t>> history; // oldest first, at most HistoryLength
};

struct ChartState {
    std::vector<AntennaTrace> antennas;
    unsigned measurements = 0;
    double elapsedS = 0;
};

ChartState NewChart(const std::vector<int> &antennas);
// One measurement: a reading for each antenna of the chart, in its order.
void AddReadings(ChartState *chart, const std::vector<Reading> &readings, double elapsedS);

std::vector<std::string> RenderChart(const ChartState &chart);

// The escape sequences that draw `lines` over the `linesBefore` lines drawn last time.
std::string Redraw(const std::vector<std::string> &lines, std::size_t linesBefore);

} // namespace station

#endif
