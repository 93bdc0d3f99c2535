/*
 * Builds the line report as one HTML page with its style and charts inline. Page draws the charts
 * once through Charts, then writes the summary, flags and capability tables, and Figures sorts the
 * charts into sections by the prefix of their names. The order set in Charts is therefore the
 * order within each section. Text from the log goes through Escape where these functions place it
 * in the page, since Cell adds its text unchanged.
 */
#include "station/report/html_page.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace station::report {

namespace {

// Embedded in the page, so the report needs no separate stylesheet. The print rules keep a chart
// from being split across pages and a heading from being parted from what follows it.
const char Style[] = R"(body{font-family:sans-serif;margin:24px;color:#222;max-width:1500px}
h1{font-size:22px;margin:0 0 4px}h2{font-size:17px;margin:28px 0 8px;border-bottom:1px solid #ccc}
table{border-collapse:collapse;margin:6px 0;font-size:13px}th,td{border:1px solid #ccc;padding:3px 8px;text-align:right}
th{background:#eef2f6}td.name,th.name{text-align:left}.meta{color:#555;font-size:13px}
.charts{display:flex;flex-wrap:wrap;gap:10px}.chart{border:1px solid #ddd;padding:2px}
.chart.flagged{border:3px solid #c0392b}.flag{border-left:5px solid #c0392b;background:#fbeeec;padding:6px 10px;margin:8px 0}
.ok{border-left:5px solid #2e8540;background:#eef7ef;padding:6px 10px}.empty{color:#777;font-style:italic}
svg{max-width:100%;height:auto}
@media print{body{margin:0}.chart{break-inside:avoid}h2{break-after:avoid}}
)";

// Takes ready HTML, which lets the state column pass bold markup; callers escape plain text first.
// `name` selects the left-aligned class.
std::string Cell(const std::string &text, bool name = false)
{
    return std::string(name ? "<td class=\"name\">" : "<td>") + text + "</td>";
}

// A dash marks a value that does not exist, so it cannot be mistaken for a measured 0.
std::string Maybe(const std::optional<double> &value, int decimals = 2)
{
    return value ? Figure(*value, decimals) : "\u2013";
}

// Both yields divide by units, not checks, so repeated checks of one unit do not dilute them.
std::string CountsRow(const std::string &line, const std::string &station, const Counts &counts)
{
    return "<tr>" + Cell(Escape(line), true) + Cell(Escape(station), true) + Cell(std::to_string(counts.units)) +
           Cell(std::to_string(counts.checks)) + Cell(Percent(counts.firstPass, counts.units)) +
           Cell(Percent(counts.finalPass, counts.units)) + Cell(std::to_string(counts.fail)) +
           Cell(std::to_string(counts.invalid)) + "</tr>\n";
}

std::string Summary(const Report &report)
{
    std::string html = "<h2>Summary</h2>\n<table>\n<tr><th class=\"name\">line</th><th class=\"name\">station</th>"
                       "<th>units</th><th>checks</th><th>first-pass yield</th><th>final yield</th><th>FAIL</th>"
                       "<th>INVALID</th></tr>\n";
    for (const StationSummary &station : report.stations)
        html += CountsRow(station.line, station.station, station.counts);
    // A log of several lines gets a total for each.
    if (report.lines.size() > 1)
        for (const StationSummary &line : report.lines)
            html += CountsRow(line.line, "all stations", line.counts);
    // The whole log has no single line or station, so one heading cell spans both name columns.
    // The yields are worked out from the summed counts, not averaged over the stations.
    html += "<tr><th class=\"name\" colspan=\"2\">whole log</th>" + Cell(std::to_string(report.line.units)) +
            Cell(std::to_string(report.line.checks)) + Cell(Percent(report.line.firstPass, report.line.units)) +
            Cell(Percent(report.line.finalPass, report.line.units)) + Cell(std::to_string(report.line.fail)) +
            Cell(std::to_string(report.line.invalid)) + "</tr>\n</table>\n";
    return html;
}

// Adds the plus sign for zero and above, so that the direction of a shift shows in either case.
std::string Shift(double sigma)
{
    return (sigma >= 0 ? "+" : "") + Figure(sigma, 1) + " sigma";
}

// One block for each confirmed flag, in the order of confirmation: the series and its likely
// cause, the first signal and the confirmation, then how far this and the other series moved.
std::string Flags(const Report &report)
{
    std::string html = "<h2>Flags</h2>\n";
    if (report.flags.empty())
        return html + "<p class=\"ok\">No series shifted: no flag.</p>\n";
    for (const FlagReport &flag : report.flags) {
        const Attribution &why = flag.attribution;
        html += "<div class=\"flag\"><b>" + Escape(Label(flag.key)) + "</b>" +
                (flag.cable.empty() ? "" : " (cable " + Escape(flag.cable) + ")") + ", " +
                (flag.side < 0 ? "falling" : "rising") + ": <b>" + Escape(FactsOf(why.cause).text) + "</b><br>\n" +
                "first signal " + Escape(FactsOf(flag.rule).text) + " (" + FactsOf(flag.rule).id + ") at record " +
                std::to_string(flag.firstIndex) + ", check " + Escape(flag.firstCheck) + ", " +
                Escape(flag.firstTime) + "; confirmed at record " + std::to_string(flag.confirmedIndex) + ", " +
                Escape(flag.confirmedTime) + "<br>\nsince then: this series " + Shift(why.ownShiftSigma) +
                "; the other antenna " + (why.otherAntenna ? Shift(why.otherAntenna->shiftSigma) : "not logged");
        for (const Movement &station : why.otherStations)
            html += "; " + Escape(station.station) + " " + Shift(station.shiftSigma);
        // No estimate means a rising shift, no minimum or no falling trend, and the line is left
        // out. Zero has its own wording because the EWMA is already there.
        if (flag.unitsToMin)
            html += *flag.unitsToMin == 0 ? "<br>\n<b>the EWMA is at or below the minimum</b>"
                                          : "<br>\n<b>about " + std::to_string(*flag.unitsToMin) +
                                                " units until the EWMA crosses the minimum at the current rate</b>";
        html += "</div>\n";
    }
    return html;
}

// Worst first: the smaller of Cpk and Ppk; series without limits last.
std::string Capabilities(const Report &report)
{
    // Pointers are sorted instead of the reports, so the report stays in key order and no
    // histogram or point list is copied.
    std::vector<const SeriesReport *> rows;
    for (const SeriesReport &series : report.antennas)
        rows.push_back(&series);
    // A Cpk of 1.2 with a Ppk of 0.8 ranks as 0.8. Infinity puts a series that lacks either figure
    // behind all finite ones.
    const auto worst = [](const SeriesReport *s) {
        if (!s->cpk || !s->ppk)
            return HUGE_VAL;
        return std::min(*s->cpk, *s->ppk);
    };
    // The stable sort keeps series with equal figures, and those without any, in key order.
    std::stable_sort(rows.begin(), rows.end(),
                     [&worst](const SeriesReport *a, const SeriesReport *b) { return worst(a) < worst(b); });
    std::string html = "<h2>Capability, worst first</h2>\n<table>\n<tr><th class=\"name\">station</th>"
                       "<th class=\"name\">fixture</th><th class=\"name\">cable</th><th>antenna</th><th>records</th>"
                       "<th>mean dBm</th><th>sigma short</th><th>sigma overall</th><th>min</th><th>max</th>"
                       "<th>Cpk</th><th>Ppk</th><th class=\"name\">state</th></tr>\n";
    for (const SeriesReport *s : rows)
        html += "<tr>" + Cell(Escape(s->key.station), true) + Cell(Escape(s->key.fixture), true) +
                Cell(Escape(s->cable), true) + Cell(std::to_string(AntennaOf(s->key.quantity))) +
                Cell(std::to_string(s->count)) + Cell(Figure(s->mean, 1)) + Cell(Figure(s->shortSigma, 2)) +
                Cell(Figure(s->overallSigma, 2)) + Cell(Maybe(s->lower, 0)) + Cell(Maybe(s->upper, 0)) +
                Cell(Maybe(s->cpk)) + Cell(Maybe(s->ppk)) +
                Cell(s->flagged ? "<b>flagged</b>"
                                : s->judged ? "in control" : "baseline incomplete (" + std::to_string(s->count) + ")",
                     true) +
                "</tr>\n";
    return html + "</table>\n";
}

// Writes one section from the charts whose names start with `prefix`. A chart whose name matches
// none of the prefixes used in Page does not appear, so a new kind of chart needs its own call
// there.
std::string Figures(const std::string &heading, const std::vector<Chart> &charts, const std::string &prefix,
                    const std::vector<std::string> &flaggedNames)
{
    std::string html = "<h2>" + heading + "</h2>\n<div class=\"charts\">\n";
    bool any = false;
    for (const Chart &chart : charts) {
        // With start position 0, rfind can match only at the beginning of the name, which makes
        // this a prefix test.
        if (chart.name.rfind(prefix, 0) != 0)
            continue;
        any = true;
        // The chart's name is both the element's id and the key for the red frame.
        const bool flagged = std::find(flaggedNames.begin(), flaggedNames.end(), chart.name) != flaggedNames.end();
        html += std::string("<div class=\"chart") + (flagged ? " flagged" : "") + "\" id=\"" + chart.name + "\">" +
                chart.svg + "</div>\n";
    }
    // A section without charts keeps its heading and says so, instead of leaving a gap.
    return html + (any ? "" : "<p class=\"empty\">none in this log</p>\n") + "</div>\n";
}

} // namespace

// 3 of 4 gives 75 %. Without a whole there is no ratio, so a dash is returned and nothing is
// divided by zero.
std::string Percent(long part, long whole)
{
    if (whole <= 0)
        return "\u2013";
    return Figure(100.0 * static_cast<double>(part) / static_cast<double>(whole), 1) + " %";
}

// Gives all charts in page order: histograms and box plots for each antenna over all its series,
// then one control chart for each series, then the golden units.
std::vector<Chart> Charts(const Report &report)
{
    std::vector<Chart> charts;
    for (int antenna = 0; antenna < AntennaCount; ++antenna)
        charts.push_back(HistogramChart(antenna, report.antennas));
    for (int antenna = 0; antenna < AntennaCount; ++antenna)
        charts.push_back(BoxPlotChart(antenna, report.antennas));
    // Flagged series first: the page leads with what needs a technician.
    std::vector<const SeriesReport *> ordered;
    for (const SeriesReport &series : report.antennas)
        ordered.push_back(&series);
    // The stable partition keeps key order inside both the flagged and the unflagged group.
    std::stable_partition(ordered.begin(), ordered.end(), [](const SeriesReport *s) { return s->flagged; });
    for (const SeriesReport *series : ordered)
        charts.push_back(ControlChart(*series, report.flags));
    for (const SeriesReport &series : report.imbalances)
        charts.push_back(ControlChart(series, report.flags));
    // Groups the golden series by station and fixture, so that both antennas of a fixture share
    // one chart. The pointers refer to `report`, which outlives this call.
    std::map<std::pair<std::string, std::string>, std::vector<const GoldenSeries *>> golden;
    for (const GoldenSeries &series : report.golden)
        golden[{series.key.station, series.key.fixture}].push_back(&series);
    for (const auto &[where, series] : golden)
        charts.push_back(GoldenChart(series));
    return charts;
}

std::string Page(const Report &report, const std::string &source)
{
    const std::vector<Chart> charts = Charts(report);
    std::vector<std::string> flagged;
    // The chart is drawn again only for its name, which must equal the one Charts produced for the
    // frame to appear. Imbalance series are not looked at, as they are never flagged.
    for (const SeriesReport &series : report.antennas)
        if (series.flagged)
            flagged.push_back(ControlChart(series, {}).name);
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>Line report</title>\n<style>\n" +
                       std::string(Style) + "</style>\n</head>\n<body>\n<h1>Line report</h1>\n";
    // The time range appears only when there are records, since an empty log has no first or last
    // time.
    html += "<p class=\"meta\">log " + Escape(source) + "; " + std::to_string(report.records) + " records" +
            (report.records > 0 ? ", " + Escape(report.firstTime) + " to " + Escape(report.lastTime) : "") +
            "; control limits from the first " + std::to_string(report.baseline) +
            " production records of each series; sigma at least " + Figure(SigmaFloorDb, 1) + " dB</p>\n";
    if (report.records == 0)
        html += "<p class=\"empty\">The log holds no check in this range: nothing to chart.</p>\n";
    // These tables follow even for an empty log, where the whole-log row shows zero counts and
    // dashes for the yields.
    html += Summary(report) + Flags(report) + Capabilities(report);
    html += Figures("Distributions", charts, "histogram-", flagged);
    html += Figures("Box plots", charts, "boxes-", flagged);
    html += Figures("Control charts: readings, centre line, 3-sigma limits, EWMA (blue), signals (orange)", charts,
                    "control-", flagged);
    html += Figures("Imbalance between the antennas", charts, "imbalance-", flagged);
    html += Figures("Golden unit", charts, "golden-", flagged);
    return html + "</body>\n</html>\n";
}

} // namespace station::report
