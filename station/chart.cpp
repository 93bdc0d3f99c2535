/*
 * Keeps the readings of each antenna and turns them into the text of a chart that is redrawn in
 * place. NewChart fixes the antennas and their order, AddReadings takes in one measurement,
 * RenderChart makes the lines from the state, and Redraw wraps them in terminal escape sequences.
 * The caller passes Redraw the number of lines drawn before, since nothing here remembers it.
 */
#include "station/chart.h"

#include <algorithm>
#include <cstdio>

namespace station {

namespace {

// Used only for its length: it matches what Line puts before the bar for a one-digit antenna
// number, so the scale starts under the first cell.
constexpr char BarLabel[] = "antenna 0 [";

// 0 .. steps, from the bottom of the scale to the top, values beyond it clamped.
std::size_t Scaled(std::int32_t dbm, std::size_t steps)
{
    const std::int64_t clamped = std::clamp<std::int64_t>(dbm, ChartLowDbm, ChartHighDbm);
    const std::int64_t span = ChartHighDbm - ChartLowDbm;
    // Adding half the span rounds to the nearest step. With a span of 80 and 20 steps, -58 dBm
    // gives (42 * 20 + 40) / 80 = 11, and -100 and -20 give 0 and 20.
    return static_cast<std::size_t>(((clamped - ChartLowDbm) * static_cast<std::int64_t>(steps) + span / 2) / span);
}

std::string Field(const char *label, const std::optional<std::int32_t> &value)
{
    // Both forms take five characters after the label, so the columns stay put when a first value
    // arrives.
    char text[32];
    if (value)
        std::snprintf(text, sizeof text, "%s %4d", label, static_cast<int>(*value));
    else
        std::snprintf(text, sizeof text, "%s    -", label);
    return text;
}

std::string Line(const AntennaTrace &trace)
{
    const std::size_t filled = trace.last ? Scaled(*trace.last, BarWidth) : 0;
    const std::string bar = std::string(filled, '#') + std::string(BarWidth - filled, '.');
    // "no adapter" is ten characters, as is a value of up to four characters with its unit and two
    // spaces.
    char value[32];
    if (trace.last)
        std::snprintf(value, sizeof value, "%4d dBm  ", static_cast<int>(*trace.last));
    else
        std::snprintf(value, sizeof value, "no adapter");
    std::string spark;
    // The array's size counts the terminator, so the last glyph's index is the size less 2, here
    // 6. A reading of -60 dBm gives (40 * 6 + 40) / 80 = 3, the glyph '='.
    for (const auto &point : trace.history)
        spark += point ? SparkGlyphs[Scaled(*point, sizeof SparkGlyphs - 2)] : SparkGap;
    return "antenna " + std::to_string(trace.antenna) + " [" + bar + "] " + value + "  " + Field("min", trace.min) +
           "  " + Field("max", trace.max) + "  " + spark;
}

// The ends of the scale under the ends of the bars.
std::string Scale()
{
    const std::string low = std::to_string(ChartLowDbm), high = std::to_string(ChartHighDbm) + " dBm";
    // BarWidth must be at least the length of both labels together, 4 + 7 = 11 here, because the
    // unsigned subtraction would wrap around below that.
    return std::string(sizeof BarLabel - 1, ' ') + low + std::string(BarWidth - low.size() - high.size(), ' ') + high;
}

} // namespace

ChartState NewChart(const std::vector<int> &antennas)
{
    ChartState chart;
    for (const int antenna : antennas) {
        AntennaTrace trace;
        trace.antenna = antenna;
        chart.antennas.push_back(trace);
    }
    return chart;
}

void AddReadings(ChartState *chart, const std::vector<Reading> &readings, double elapsedS)
{
    ++chart->measurements;
    chart->elapsedS = elapsedS;
    // Readings are matched to antennas by position. Surplus readings are ignored, and an antenna
    // without one keeps its trace as it was.
    for (std::size_t i = 0; i < chart->antennas.size() && i < readings.size(); ++i) {
        AntennaTrace &trace = chart->antennas[i];
        // Without an adapter the latest value becomes empty and the history gets a gap, while
        // minimum and maximum keep what was seen before.
        trace.last.reset();
        if (readings[i].found) {
            trace.last = readings[i].dbm;
            trace.min = trace.min ? std::min(*trace.min, readings[i].dbm) : readings[i].dbm;
            trace.max = trace.max ? std::max(*trace.max, readings[i].dbm) : readings[i].dbm;
        }
        trace.history.push_back(trace.last);
        if (trace.history.size() > HistoryLength)
            trace.history.erase(trace.history.begin());
    }
}

std::vector<std::string> RenderChart(const ChartState &chart)
{
    char header[96];
    std::snprintf(header, sizeof header, "measurement %u at %.1f s (Ctrl-C stops)", chart.measurements, chart.elapsedS);
    std::vector<std::string> lines{header};
    for (const AntennaTrace &trace : chart.antennas)
        lines.push_back(Line(trace));
    lines.push_back(Scale());
    // Cuts long lines and never pads short ones. Line puts the sparkline last, so that is what a
    // cut takes first.
    for (std::string &line : lines)
        line.resize(std::min(line.size(), ChartColumns));
    return lines;
}

std::string Redraw(const std::vector<std::string> &lines, std::size_t linesBefore)
{
    std::string text;
    // Skipped for the first drawing, because terminals take a count of 0 in this sequence as 1 and
    // would move up onto the line above the chart.
    if (linesBefore != 0)
        text += "\x1b[" + std::to_string(linesBefore) + "A";
    // Erasing to the end of the row removes what a longer earlier line left behind. The final
    // newline leaves the cursor below the chart, so moving up by the number of lines reaches its
    // first row next time.
    for (const std::string &line : lines)
        text += "\r" + line + "\x1b[K\n";
    return text;
}

} // namespace station
