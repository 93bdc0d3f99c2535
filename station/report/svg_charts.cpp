/*
 * Turns analysed measurement series into charts, each built as one string of SVG markup. The chart
 * functions share one path: gather the values and limits to be shown into a Range per axis, close
 * the ranges, build a Plot that maps data to drawing units, then append elements to the string.
 * The order of appending matters, because SVG paints later elements over earlier ones. Open starts
 * the document and leaves it unclosed, so each path that uses it must append the closing svg tag
 * itself. Apart from the layout constants and the colour table nothing is shared, so one chart
 * never affects another.
 */
#include "station/report/svg_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace station::report {

namespace {

// All sizes are in the units of the viewBox. The four margins leave a plot area 652 wide (720 - 56
// - 12) and 164 high (220 - 26 - 30). The title is written in the top margin, the tick figures and
// axis name in the bottom one and the value figures in the left one, so shrinking a margin makes
// its text run into the plot or off the edge.
constexpr double Width = 720;
constexpr double Height = 220;
constexpr double Left = 56;
constexpr double Right = 12;
constexpr double Top = 26;
constexpr double Bottom = 30;

const char *const SeriesColours[] = {"#1f5fa8", "#c2571a", "#2e8540", "#7a3e9d", "#8c6d1f"};

// A value range with a little room, never empty.
struct Range {
    double low = 0;
    double high = 1;
    bool seeded = false;
    // Widens the range to hold the value. The order of calls is all the Include calls first, then
    // Finish once: a second Finish would add the room again.
    void Include(double value)
    {
        // One infinite value or NaN would spoil the span, and with it every coordinate computed
        // from it.
        if (!std::isfinite(value))
            return;
        // The first value replaces the default 0 to 1 instead of joining it. Otherwise a chart of
        // readings from -60 to -40 would also have to stretch up to 1.
        if (!seeded) {
            low = high = value;
            seeded = true;
        }
        low = std::min(low, value);
        high = std::max(high, value);
    }
    void Finish()
    {
        // Plot divides by the span, so it must not be zero. A single value of -40 becomes -41 to
        // -39 here, and -41.12 to -38.88 once the room is added. A range that got no value ends as
        // -0.62 to 1.62.
        if (high - low < 2) {
            const double middle = (high + low) / 2;
            low = middle - 1;
            high = middle + 1;
        }
        const double room = (high - low) * 0.06;
        low -= room;
        high += room;
    }
};

// The plot area and the mapping from data to it.
class Plot {
public:
    // Both ranges must have a width above zero, as X and Y divide by it. Finish sees to that; a
    // range filled in by hand must do so itself.
    Plot(Range x, Range y) : x_(x), y_(y) {}
    double X(double value) const { return Left + (value - x_.low) / (x_.high - x_.low) * (Width - Left - Right); }
    // SVG counts y downwards, so the distance is taken from the high end: the highest value lands
    // on the top edge of the plot (26) and the lowest on the bottom edge (190).
    double Y(double value) const { return Top + (y_.high - value) / (y_.high - y_.low) * (Height - Top - Bottom); }
    const Range &XRange() const { return x_; }
    const Range &YRange() const { return y_; }

private:
    Range x_;
    Range y_;
};

// Formats a coordinate or size for an attribute, to a tenth of a unit. A value that is not finite
// becomes 0.0, because "nan" or "inf" would make the attribute invalid. Text meant for readers
// goes through Figure, which shows a dash instead.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::isfinite(value) ? value : 0.0);
    return text;
}

// A tick step of 1, 2 or 5 times a power of ten that gives about `ticks` ticks over the span.
double NiceStep(double span, double ticks)
{
    // The lower bound keeps log10 away from zero and negative numbers. Example: a span of 22.4
    // with 5 ticks gives raw 4.48, power 1 and fraction 4.48, so the step is 5. A raw step of 24
    // has power 10 and fraction 2.4, which gives 50.
    const double raw = std::max(span / ticks, 1e-9);
    const double power = std::pow(10, std::floor(std::log10(raw)));
    const double fraction = raw / power;
    return (fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10) * power;
}

// The title goes in twice: as the title element, which names the image, and as the visible
// heading. Both are escaped, since titles carry station, fixture and cable names.
std::string Open(const std::string &title)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + Number(Width) + " " + Number(Height) +
           "\" width=\"" + Number(Width) + "\" height=\"" + Number(Height) +
           "\" font-family=\"sans-serif\" font-size=\"11\" role=\"img\">\n<title>" + Escape(title) +
           "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n<text x=\"" + Number(Left) +
           "\" y=\"16\" font-size=\"13\" font-weight=\"bold\">" + Escape(title) + "</text>\n";
}

// Draws a line across the plot at a data value, with its label just above the right end. An empty
// dash string gives a solid line. Only the label is escaped; colour and dash go into the markup as
// they are, so they must be plain literals.
std::string HorizontalLine(const Plot &plot, double y, const char *colour, const char *dash, const std::string &label)
{
    const double at = plot.Y(y);
    return "<line x1=\"" + Number(Left) + "\" x2=\"" + Number(Width - Right) + "\" y1=\"" + Number(at) +
           "\" y2=\"" + Number(at) + "\" stroke=\"" + colour + "\" stroke-width=\"1.2\"" +
           (dash[0] != 0 ? std::string(" stroke-dasharray=\"") + dash + "\"" : std::string()) + "/>\n" +
           "<text x=\"" + Number(Width - Right - 2) + "\" y=\"" + Number(at - 3) + "\" text-anchor=\"end\" fill=\"" +
           colour + "\">" + Escape(label) + "</text>\n";
}

// The frame, the value axis with a few ticks, and the axis names.
std::string Axes(const Plot &plot, const std::string &xName, const std::string &yName)
{
    std::string svg = "<rect x=\"" + Number(Left) + "\" y=\"" + Number(Top) + "\" width=\"" +
                      Number(Width - Left - Right) + "\" height=\"" + Number(Height - Top - Bottom) +
                      "\" fill=\"none\" stroke=\"#999\"/>\n";
    const Range &y = plot.YRange();
    // The tick figures are printed without decimals, so a step below 1 would repeat the same
    // figure on neighbouring ticks.
    const double step = std::max(1.0, NiceStep(y.high - y.low, 5));
    // Starts at the first multiple of the step inside the range. From -61.2 to -38.8 with step 5,
    // ceil(-12.24) is -12, so the ticks run from -60 to -40.
    for (double tick = std::ceil(y.low / step) * step; tick <= y.high; tick += step)
        svg += "<text x=\"" + Number(Left - 4) + "\" y=\"" + Number(plot.Y(tick) + 4) + "\" text-anchor=\"end\">" +
               Figure(tick, 0) + "</text>\n";
    const Range &x = plot.XRange();
    const double xStep = std::max(1.0, NiceStep(x.high - x.low, 8));
    for (double tick = std::ceil(x.low / xStep) * xStep; tick <= x.high; tick += xStep)
        svg += "<text x=\"" + Number(plot.X(tick)) + "\" y=\"" + Number(Height - Bottom + 13) +
               "\" text-anchor=\"middle\">" + Figure(tick, 0) + "</text>\n";
    svg += "<text x=\"" + Number((Left + Width - Right) / 2) + "\" y=\"" + Number(Height - 3) +
           "\" text-anchor=\"middle\" fill=\"#555\">" + Escape(xName) + "</text>\n";
    svg += "<text x=\"12\" y=\"" + Number((Top + Height - Bottom) / 2) + "\" transform=\"rotate(-90 12 " +
           Number((Top + Height - Bottom) / 2) + ")\" text-anchor=\"middle\" fill=\"#555\">" + Escape(yName) +
           "</text>\n";
    return svg;
}

// The points must already be in drawing units, that is, passed through Plot's X and Y. A single
// point yields an element with no visible stroke, so a caller that wants lone points seen has to
// draw markers too.
std::string Polyline(const std::vector<std::pair<double, double>> &points, const char *colour, double width)
{
    if (points.empty())
        return {};
    std::string svg = "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"" +
                      Number(width) + "\" points=\"";
    for (const auto &[x, y] : points)
        svg += Number(x) + "," + Number(y) + " ";
    return svg + "\"/>\n";
}

std::string Empty(const std::string &title, const std::string &why)
{
    return Open(title) + "<text x=\"" + Number(Width / 2) + "\" y=\"" + Number(Height / 2) +
           "\" text-anchor=\"middle\" fill=\"#777\">" + Escape(why) + "</text>\n</svg>\n";
}

// Makes text usable in a chart name, which serves as a file name: anything but letters, digits,
// '-' and '_' becomes '-'. The cast is needed because isalnum is undefined for negative char
// values, which bytes beyond ASCII can be.
std::string Slug(const std::string &text)
{
    std::string slug;
    for (char c : text)
        slug += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '-';
    return slug;
}

std::string SeriesSlug(const SeriesKey &key)
{
    // A negative antenna number marks the quantity that belongs to no single antenna, the
    // imbalance.
    const int antenna = AntennaOf(key.quantity);
    return Slug(key.station) + "-" + Slug(key.fixture) + "-" +
           (antenna < 0 ? std::string("imbalance") : "antenna-" + std::to_string(antenna));
}

} // namespace

// Works on one input character at a time, so the '&' of a replacement is never escaped again. Text
// that is already escaped does change: "&lt;" becomes "&amp;lt;". Escape exactly once, where the
// text enters the markup.
std::string Escape(const std::string &text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string Figure(double value, int decimals)
{
    if (!std::isfinite(value))
        return "\u2013";
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // Small negative values round to a signed zero: -0.04 with one decimal prints as "-0.0".
    // Skipping the first character drops the sign. The comparison covers zero to two decimals.
    return std::string(text) == "-0" || std::string(text) == "-0.0" || std::string(text) == "-0.00"
               ? std::string(text + 1)
               : std::string(text);
}

Chart HistogramChart(int antenna, const std::vector<SeriesReport> &series)
{
    Chart chart;
    chart.name = "histogram-antenna-" + std::to_string(antenna);
    chart.title = "Antenna " + std::to_string(antenna) + ": readings of the line (dBm)";
    std::map<long, long> bins;
    std::optional<double> lower;
    std::optional<double> upper;
    for (const SeriesReport &one : series) {
        if (AntennaOf(one.key.quantity) != antenna)
            continue;
        // Adds up the bins of all series of this antenna, so a bar counts the readings of the
        // whole line at that value.
        for (const auto &[value, count] : one.histogram.Bins())
            bins[value] += count;
        // Where series carry different limits, the last one that has a limit decides what is
        // drawn; a series without one leaves the earlier limit in place.
        lower = one.lower ? one.lower : lower;
        upper = one.upper ? one.upper : upper;
    }
    if (bins.empty()) {
        chart.svg = Empty(chart.title, "no readings");
        return chart;
    }
    Range x;
    for (const auto &[value, count] : bins) {
        // A bin stands for the values rounded to it, so it takes up half a dB on either side;
        // without this the outermost bars would be cut at the frame.
        x.Include(static_cast<double>(value) - 0.5);
        x.Include(static_cast<double>(value) + 0.5);
    }
    if (lower)
        x.Include(*lower);
    if (upper)
        x.Include(*upper);
    x.Finish();
    Range y;
    y.Include(0);
    long most = 0;
    for (const auto &[value, count] : bins)
        most = std::max(most, count);
    y.Include(static_cast<double>(most));
    y.Finish();
    // Finish also added room below zero. Setting low back puts the bars on the bottom edge and
    // keeps the room above: with a highest count of 50 the axis runs from 0 to 53.
    y.low = 0;
    const Plot plot(x, y);
    std::string svg = Open(chart.title) + Axes(plot, "dBm", "checks");
    for (const auto &[value, count] : bins) {
        // Bars are 0.9 dB wide, which leaves a gap between neighbouring bins.
        const double left = plot.X(static_cast<double>(value) - 0.45);
        const double right = plot.X(static_cast<double>(value) + 0.45);
        svg += "<rect class=\"bar\" x=\"" + Number(left) + "\" y=\"" + Number(plot.Y(static_cast<double>(count))) +
               "\" width=\"" + Number(right - left) + "\" height=\"" +
               Number(plot.Y(0) - plot.Y(static_cast<double>(count))) + "\" fill=\"#6d94c5\"/>\n";
    }
    // The readings lie along the x axis here, so the limits are upright lines, drawn after the
    // bars to stay visible over them.
    for (const auto &[limit, name] : {std::pair{lower, "min"}, std::pair{upper, "max"}}) {
        if (!limit)
            continue;
        const double at = plot.X(*limit);
        svg += "<line x1=\"" + Number(at) + "\" x2=\"" + Number(at) + "\" y1=\"" + Number(Top) + "\" y2=\"" +
               Number(Height - Bottom) + "\" stroke=\"#c0392b\" stroke-width=\"2\"/>\n<text x=\"" +
               Number(at + 3) + "\" y=\"" + Number(Top + 12) + "\" fill=\"#c0392b\">" + name + " " +
               Figure(*limit, 0) + "</text>\n";
    }
    chart.svg = svg + "</svg>\n";
    return chart;
}

Chart BoxPlotChart(int antenna, const std::vector<SeriesReport> &series)
{
    Chart chart;
    chart.name = "boxes-antenna-" + std::to_string(antenna);
    chart.title = "Antenna " + std::to_string(antenna) + ": each station and fixture (dBm)";
    std::vector<const SeriesReport *> shown;
    // Series without readings are dropped because Quantile requires a histogram that is not empty.
    // The pointers refer to the caller's vector and are used only within this call.
    for (const SeriesReport &one : series)
        if (AntennaOf(one.key.quantity) == antenna && one.histogram.Count() > 0)
            shown.push_back(&one);
    if (shown.empty()) {
        chart.svg = Empty(chart.title, "no readings");
        return chart;
    }
    // Finish is not called on this range: its room would shift the slots from the edges of the
    // frame. Box i is centred at i + 0.5, so with 4 boxes each slot is 163 wide and the first
    // centre is at 137.5.
    const Range x{0, static_cast<double>(shown.size()), true}; // one unit of width per box
    Range y;
    std::optional<double> lower;
    for (const SeriesReport *one : shown) {
        y.Include(one->histogram.Quantile(0));
        y.Include(one->histogram.Quantile(1));
        lower = one->lower ? one->lower : lower;
    }
    if (lower)
        y.Include(*lower);
    y.Finish();
    const Plot plot(x, y);
    // The frame and value ticks are drawn here rather than by Axes, since numbers along the x axis
    // would mean nothing: each box gets its station and fixture written below it.
    std::string svg = Open(chart.title) + "<rect x=\"" + Number(Left) + "\" y=\"" + Number(Top) + "\" width=\"" +
                      Number(Width - Left - Right) + "\" height=\"" + Number(Height - Top - Bottom) +
                      "\" fill=\"none\" stroke=\"#999\"/>\n";
    const double step = std::max(1.0, NiceStep(y.high - y.low, 5));
    for (double tick = std::ceil(y.low / step) * step; tick <= y.high; tick += step)
        svg += "<text x=\"" + Number(Left - 4) + "\" y=\"" + Number(plot.Y(tick) + 4) + "\" text-anchor=\"end\">" +
               Figure(tick, 0) + "</text>\n";
    if (lower)
        svg += HorizontalLine(plot, *lower, "#c0392b", "", "min " + Figure(*lower, 0));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Histogram &h = shown[i]->histogram;
        const double centre = plot.X(static_cast<double>(i) + 0.5);
        // Half the box width: 18 at most, and 30% of the slot once slots get narrower than 60,
        // which happens from 11 boxes on.
        const double half = std::min(18.0, (plot.X(1) - plot.X(0)) * 0.3);
        const double q1 = plot.Y(h.Quantile(0.25));
        const double q3 = plot.Y(h.Quantile(0.75));
        const char *colour = shown[i]->flagged ? "#c0392b" : "#1f5fa8";
        // The whisker is one line from the lowest to the highest value, and the box painted next
        // covers its middle. As y runs downwards, q3 is the top of the box and q1 - q3 its height.
        // The height is at least 1, so that a series with equal quartiles still shows a box.
        svg += "<line x1=\"" + Number(centre) + "\" x2=\"" + Number(centre) + "\" y1=\"" +
               Number(plot.Y(h.Quantile(0))) + "\" y2=\"" + Number(plot.Y(h.Quantile(1))) + "\" stroke=\"" + colour +
               "\"/>\n<rect x=\"" + Number(centre - half) + "\" y=\"" + Number(q3) + "\" width=\"" +
               Number(2 * half) + "\" height=\"" + Number(std::max(1.0, q1 - q3)) + "\" fill=\"" +
               (shown[i]->flagged ? "#f5c6c0" : "#d6e2f0") + "\" stroke=\"" + colour + "\"/>\n<line x1=\"" +
               Number(centre - half) + "\" x2=\"" + Number(centre + half) + "\" y1=\"" +
               Number(plot.Y(h.Quantile(0.5))) + "\" y2=\"" + Number(plot.Y(h.Quantile(0.5))) + "\" stroke=\"" +
               colour + "\" stroke-width=\"2\"/>\n<text x=\"" + Number(centre) + "\" y=\"" +
               Number(Height - Bottom + 13) + "\" text-anchor=\"middle\" font-size=\"9\">" +
               Escape(shown[i]->key.station + " " + shown[i]->key.fixture) + "</text>\n";
    }
    chart.svg = svg + "</svg>\n";
    return chart;
}

Chart ControlChart(const SeriesReport &series, const std::vector<FlagReport> &flags)
{
    Chart chart;
    chart.name = (series.key.quantity == Quantity::Imbalance ? "imbalance-" : "control-") + SeriesSlug(series.key);
    chart.title = Label(series.key) + (series.cable.empty() ? "" : " (cable " + series.cable + ")") +
                  (series.flagged ? ": FLAGGED" : "");
    if (series.points.empty()) {
        chart.svg = Empty(chart.title, "no readings");
        return chart;
    }
    const double ucl = series.centre + 3 * series.controlSigma;
    const double lcl = series.centre - 3 * series.controlSigma;
    // Half a record of margin at each end keeps the first and last points off the frame. The count
    // is taken as at least 2, so a single record gives 0.5 to 2.5.
    const Range x{0.5, static_cast<double>(std::max(series.count, 2L)) + 0.5, true}; // record numbers
    Range y;
    for (const ChartPoint &point : series.points)
        y.Include(point.value);
    // The control and test limits join the range even when no reading comes near them, as nothing
    // clips a line that falls outside the plot.
    y.Include(ucl);
    y.Include(lcl);
    if (series.lower)
        y.Include(*series.lower);
    if (series.upper)
        y.Include(*series.upper);
    y.Finish();
    const Plot plot(x, y);
    std::string svg = Open(chart.title);
    // The baseline window, shaded: its records set the centre and the limits.
    const double baselineEnd = plot.X(static_cast<double>(series.baselineCount) + 0.5);
    // Painted before everything else so that the axes, lines and points lie on top of it. It ends
    // halfway between the last baseline record and the next; a baseline of 0 records gives a width
    // of 0.
    svg += "<rect x=\"" + Number(Left) + "\" y=\"" + Number(Top) + "\" width=\"" + Number(baselineEnd - Left) +
           "\" height=\"" + Number(Height - Top - Bottom) + "\" fill=\"#f0f0f0\"/>\n";
    svg += Axes(plot, series.key.quantity == Quantity::Imbalance ? "record (imbalance, dB)" : "record", "dB");
    svg += HorizontalLine(plot, series.centre, "#2e8540", "", "centre " + Figure(series.centre));
    svg += HorizontalLine(plot, ucl, "#2e8540", "5,3", "UCL " + Figure(ucl));
    svg += HorizontalLine(plot, lcl, "#2e8540", "5,3", "LCL " + Figure(lcl));
    if (series.lower)
        svg += HorizontalLine(plot, *series.lower, "#c0392b", "", "min " + Figure(*series.lower, 0));
    if (series.upper)
        svg += HorizontalLine(plot, *series.upper, "#c0392b", "", "max " + Figure(*series.upper, 0));
    std::vector<std::pair<double, double>> readings;
    std::vector<std::pair<double, double>> ewma;
    for (const ChartPoint &point : series.points) {
        readings.push_back({plot.X(static_cast<double>(point.index)), plot.Y(point.value)});
        // Points that were not judged are left out of the EWMA line, while the line of readings
        // shows them all.
        if (point.judged)
            ewma.push_back({plot.X(static_cast<double>(point.index)), plot.Y(point.ewma)});
    }
    svg += Polyline(readings, "#9aa7b4", 1);
    svg += Polyline(ewma, "#1f5fa8", 2);
    for (const ChartPoint &point : series.points)
        if (point.signals.Any())
            svg += "<circle class=\"signal\" cx=\"" + Number(plot.X(static_cast<double>(point.index))) +
                   "\" cy=\"" + Number(plot.Y(point.value)) + "\" r=\"2.5\" fill=\"#e67e22\"/>\n";
    // The list may hold flags of other series, so each is matched by key. A match draws a dashed
    // upright line at the record that confirmed the flag and a ring around the reading that first
    // signalled.
    for (const FlagReport &flag : flags) {
        if (!(flag.key == series.key))
            continue;
        const double fx = plot.X(static_cast<double>(flag.firstIndex));
        const double fy = plot.Y(flag.firstValue);
        const double cx = plot.X(static_cast<double>(flag.confirmedIndex));
        svg += "<line x1=\"" + Number(cx) + "\" x2=\"" + Number(cx) + "\" y1=\"" + Number(Top) + "\" y2=\"" +
               Number(Height - Bottom) + "\" stroke=\"#c0392b\" stroke-dasharray=\"2,2\"/>\n";
        svg += "<circle class=\"flag\" cx=\"" + Number(fx) + "\" cy=\"" + Number(fy) +
               "\" r=\"6\" fill=\"none\" stroke=\"#c0392b\" stroke-width=\"2.5\"/>\n";
        // The label sits at the top of the plot, clear of the points, with a leader down to the first one.
        const std::string label = "first signal: " + std::string(FactsOf(flag.rule).id) + " at record " +
                                  std::to_string(flag.firstIndex);
        // Estimates the text width at 6.5 units a character. A label of 30 characters counts as
        // 195, so for a first signal beyond x = 513 it would pass the right edge at 708 and is
        // written to the left of the leader instead.
        const bool leftSide = fx + 6.5 * static_cast<double>(label.size()) > Width - Right;
        const double labelY = Top + 12;
        // Runs from just below the label to the top of the ring, whose radius is 6; a change of
        // that radius has to be made here too.
        svg += "<line x1=\"" + Number(fx) + "\" x2=\"" + Number(fx) + "\" y1=\"" + Number(labelY + 3) + "\" y2=\"" +
               Number(fy - 6) + "\" stroke=\"#c0392b\"/>\n";
        // The white stroke is painted beneath the letters and keeps them readable where they cross
        // lines.
        svg += "<text x=\"" + Number(leftSide ? fx - 4 : fx + 4) + "\" y=\"" + Number(labelY) +
               "\" fill=\"#c0392b\" font-weight=\"bold\" text-anchor=\"" + (leftSide ? "end" : "start") +
               "\" stroke=\"#fff\" stroke-width=\"2\" paint-order=\"stroke\">" + Escape(label) + "</text>\n";
    }
    chart.svg = svg + "</svg>\n";
    return chart;
}

// The vector must not be empty, and its series must share one station and fixture: the name and
// title are taken from the first alone.
Chart GoldenChart(const std::vector<const GoldenSeries *> &series)
{
    Chart chart;
    const SeriesKey &key = series.front()->key;
    chart.name = "golden-" + Slug(key.station) + "-" + Slug(key.fixture);
    chart.title = "Golden unit on " + key.station + " / " + key.fixture + " (dBm)";
    Range x;
    Range y;
    std::optional<double> lower;
    for (const GoldenSeries *one : series) {
        for (const GoldenPoint &point : one->points) {
            x.Include(static_cast<double>(point.index));
            y.Include(point.value);
        }
        lower = one->lower ? one->lower : lower;
    }
    if (lower)
        y.Include(*lower);
    // Makes room for a second check when there is only one. With a lone check at index 1 the range
    // becomes 1 to 2, and Finish turns it into 0.38 to 2.62, so the point sits left of the middle.
    x.Include(x.low + 1);
    x.Finish();
    y.Finish();
    const Plot plot(x, y);
    std::string svg = Open(chart.title) + Axes(plot, "golden check", "dBm");
    if (lower)
        svg += HorizontalLine(plot, *lower, "#c0392b", "", "min " + Figure(*lower, 0));
    for (std::size_t i = 0; i < series.size(); ++i) {
        std::vector<std::pair<double, double>> line;
        // The colours repeat when there are more series than entries: the sixth series gets the
        // first colour again.
        const char *colour = SeriesColours[i % (sizeof SeriesColours / sizeof SeriesColours[0])];
        for (const GoldenPoint &point : series[i]->points) {
            line.push_back({plot.X(static_cast<double>(point.index)), plot.Y(point.value)});
            // A marker for each check, so that a series with a single check is visible although
            // its line is not.
            svg += "<circle cx=\"" + Number(line.back().first) + "\" cy=\"" + Number(line.back().second) +
                   "\" r=\"3\" fill=\"" + colour + "\"/>\n";
        }
        svg += Polyline(line, colour, 1.5);
        // The legend is a row along the top of the plot, 90 units per series, each entry in the
        // colour of its line.
        svg += "<text x=\"" + Number(Left + 6 + 90 * static_cast<double>(i)) + "\" y=\"" + Number(Top + 12) +
               "\" fill=\"" + colour + "\">antenna " + std::to_string(AntennaOf(series[i]->key.quantity)) +
               "</text>\n";
    }
    chart.svg = svg + "</svg>\n";
    return chart;
}

} // namespace station::report
