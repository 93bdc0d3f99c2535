/*
 * Turns a finished report into text with one JSON object on each line. JsonLines writes the
 * antenna series, the imbalance series, the flags and last one summary; the helpers build the
 * objects and Line serialises them. Each line has a `kind` to tell readers which shape to expect.
 * Keys come out in the order they were added, so the order of statements here is part of the
 * output.
 */
#include "station/report/json_lines.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace station::report {

namespace {

using Json = nlohmann::ordered_json;

// JSON has no NaN or infinity: such a figure is null.
Json Number(double value)
{
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

template <typename T>
Json Maybe(const std::optional<T> &value)
{
    if (!value)
        return nullptr;
    // Floating-point values go through Number, so a value that is present but NaN also becomes
    // null. The branch is chosen at compile time for each T.
    if constexpr (std::is_floating_point_v<T>)
        return Number(*value);
    else
        return *value;
}

Json Share(long part, long whole)
{
    // The result is a fraction and not a percentage: 45 of 50 gives 0.9. With nothing to divide it
    // is null, which readers can tell from a true yield of 0.
    return whole > 0 ? Json(static_cast<double>(part) / static_cast<double>(whole)) : Json(nullptr);
}

Json Antenna(Quantity quantity)
{
    const int antenna = AntennaOf(quantity);
    return antenna < 0 ? Json(nullptr) : Json(antenna);
}

Json SeriesJson(const SeriesReport &s)
{
    // The control limits are worked out here from `centre` and `controlSigma`, not from the two
    // sigmas reported beside them: a centre of -50 with a control sigma of 2 gives -56 and -44.
    return Json{{"kind", "series"},
                {"station", s.key.station},
                {"fixture", s.key.fixture},
                {"cable", s.cable},
                {"antenna", Antenna(s.key.quantity)},
                {"quantity", s.key.quantity == Quantity::Imbalance ? "imbalance_db" : "rssi_dbm"},
                {"count", s.count},
                {"mean", Number(s.mean)},
                {"sigma_short", Number(s.shortSigma)},
                {"sigma_overall", Number(s.overallSigma)},
                {"centre", Number(s.centre)},
                {"lcl", Number(s.centre - 3 * s.controlSigma)},
                {"ucl", Number(s.centre + 3 * s.controlSigma)},
                {"min", Maybe(s.lower)},
                {"max", Maybe(s.upper)},
                {"cpk", Maybe(s.cpk)},
                {"ppk", Maybe(s.ppk)},
                {"judged", s.judged},
                {"signals", s.signals},
                {"flagged", s.flagged},
                {"units_to_min", Maybe(s.unitsToMin)}};
}

Json MovementJson(const Movement &movement)
{
    Json object{{"station", movement.station}};
    // An empty fixture leaves the key out altogether instead of writing null, so readers must test
    // for its presence.
    if (!movement.fixture.empty())
        object["fixture"] = movement.fixture;
    object["count"] = movement.count;
    object["shift_sigma"] = Number(movement.shiftSigma);
    return object;
}

Json FlagJson(const FlagReport &flag)
{
    Json others = Json::array();
    for (const Movement &station : flag.attribution.otherStations)
        others.push_back(MovementJson(station));
    // `other_antenna` is null when the attribution holds none, while `other_stations` is an array
    // even when it is empty.
    return Json{{"kind", "flag"},
                {"station", flag.key.station},
                {"fixture", flag.key.fixture},
                {"cable", flag.cable},
                {"antenna", Antenna(flag.key.quantity)},
                {"rule", FactsOf(flag.rule).id},
                {"direction", flag.side < 0 ? "falling" : "rising"},
                {"first_check", flag.firstCheck},
                {"first_time", flag.firstTime},
                {"first_record", flag.firstIndex},
                {"confirmed_check", flag.confirmedCheck},
                {"confirmed_time", flag.confirmedTime},
                {"confirmed_record", flag.confirmedIndex},
                {"cause", FactsOf(flag.attribution.cause).id},
                {"shift_sigma", Number(flag.attribution.ownShiftSigma)},
                {"other_antenna", flag.attribution.otherAntenna ? MovementJson(*flag.attribution.otherAntenna)
                                                                : Json(nullptr)},
                {"other_stations", others},
                {"units_to_min", Maybe(flag.unitsToMin)}};
}

// Appends to the object it is given, so the identifying keys set by the caller stay in front.
// Stations, lines and the summary share these key names.
Json CountsJson(Json object, const Counts &counts)
{
    object["units"] = counts.units;
    object["checks"] = counts.checks;
    object["first_pass_yield"] = Share(counts.firstPass, counts.units);
    object["final_yield"] = Share(counts.finalPass, counts.units);
    object["fail"] = counts.fail;
    object["invalid"] = counts.invalid;
    return object;
}

std::string Line(const Json &object)
{
    // The indent of -1 keeps the object on one line, which the format depends on. The replace
    // handler substitutes U+FFFD for invalid UTF-8, say in a station name; the default handler
    // would throw instead.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace

std::string JsonLines(const Report &report)
{
    std::string text;
    for (const SeriesReport &series : report.antennas)
        text += Line(SeriesJson(series));
    for (const SeriesReport &series : report.imbalances)
        text += Line(SeriesJson(series));
    for (const FlagReport &flag : report.flags)
        text += Line(FlagJson(flag));
    Json stations = Json::array();
    for (const StationSummary &station : report.stations)
        stations.push_back(CountsJson(Json{{"line", station.line}, {"station", station.station}}, station.counts));
    Json lines = Json::array();
    for (const StationSummary &line : report.lines)
        lines.push_back(CountsJson(Json{{"line", line.line}}, line.counts));
    // With no records there is no first or last time, so both are null.
    Json summary{{"kind", "summary"},
                 {"records", report.records},
                 {"first_time", report.records > 0 ? Json(report.firstTime) : Json(nullptr)},
                 {"last_time", report.records > 0 ? Json(report.lastTime) : Json(nullptr)},
                 {"baseline", report.baseline},
                 {"sigma_floor_db", SigmaFloorDb}};
    summary = CountsJson(summary, report.line);
    summary["flags"] = report.flags.size();
    summary["lines"] = lines;
    summary["stations"] = stations;
    return text + Line(summary);
}

} // namespace station::report
