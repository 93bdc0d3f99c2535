// Telling a cable from a batch of units: when one series shifts, how did the station's other
// antenna and the other stations' same antenna move over the same stretch of time?
#ifndef QUENTAR_TOOLS_REPORT_CAUSE_H
#define QUENTAR_TOOLS_REPORT_CAUSE_H

#include <optional>
#include <string>
#include <vector>

#include "station/report/series.h"

namespace station::report {

enum class Cause { FixtureOrCable, StationOrFixture, UnitsOrAccessPoint, Undetermined };

struct CauseFacts {
    Cause cause;
    const char *id;
    const char *text;
};

constexpr CauseFacts Causes[] = {
    {Cause::FixtureOrCable, "fixture_or_cable", "fixture or cable: only this antenna of this fixture moved"},
    {Cause::StationOrFixture, "station_or_fixture",
     "station or fixture: both antennas of this fixture moved, the other stations did not"},
    {Cause::UnitsOrAccessPoint, "units_or_access_point", "units or access point: the other stations moved too"},
    {Cause::Undetermined, "undetermined", "undetermined: too few other series, or a mixed picture"},
};

const CauseFacts &FactsOf(Cause cause);

// A series moved when its mean over the stretch differs from its baseline centre by more than
// this many baseline sigmas, in the flagged direction.
constexpr double MovedSigma = 1.0;

// Sums of a series' standardised readings, taken when a shift's first signal appears, so that its
// movement since then is (sum now - sum then) / (count now - count then).
struct ShiftSnapshot {
    double sum = 0;
    long count = 0;
};

struct Movement {
    std::string station;
    std::string fixture; // empty for a whole station
    long count = 0;      // records since the shift began
    double shiftSigma = 0;
};

struct Attribution {
    Cause cause = Cause::Undetermined;
    double ownShiftSigma = 0;
    std::optional<Movement> otherAntenna;
    std::vector<Movement> otherStations; // each station's same antenna, all its fixtures together
};

// `movements` holds every antenna series that has records since the shift began, keyed as series.
Attribution Attribute(const SeriesKey &flagged, int side, const std::vector<std::pair<SeriesKey, Movement>> &movements);

} // namespace station::report

#endif
