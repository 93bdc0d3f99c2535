/*
 * Names the likely cause of a shift by comparing the flagged series with the other antenna of its
 * fixture and with the same antenna at other stations. Attribute first merges the other stations'
 * fixtures, then counts the stations that moved the same way and picks the cause from that share.
 */
#include "station/report/cause.h"

#include <cstddef>
#include <map>

namespace station::report {

const CauseFacts &FactsOf(Cause cause)
{
    // Relies on Causes listing its rows in the enumerator order.
    return Causes[static_cast<std::size_t>(cause)];
}

Attribution Attribute(const SeriesKey &flagged, int side, const std::vector<std::pair<SeriesKey, Movement>> &movements)
{
    Attribution attribution;
    const int antenna = AntennaOf(flagged.quantity);
    std::map<std::string, Movement> stations;
    for (const auto &[key, movement] : movements) {
        if (key == flagged) {
            attribution.ownShiftSigma = movement.shiftSigma;
        } else if (key.station == flagged.station && key.fixture == flagged.fixture) {
            attribution.otherAntenna = movement;
        } else if (key.station != flagged.station && AntennaOf(key.quantity) == antenna && movement.count > 0) {
            Movement &station = stations[key.station];
            station.station = key.station;
            const long total = station.count + movement.count;
            // Mean weighted by records: 1.0 over 10 and 2.5 over 20 give 60 / 30 = 2.0.
            station.shiftSigma = (station.shiftSigma * static_cast<double>(station.count) +
                                  movement.shiftSigma * static_cast<double>(movement.count)) /
                                 static_cast<double>(total);
            station.count = total;
        }
    }
    long moved = 0;
    for (const auto &[name, station] : stations) {
        attribution.otherStations.push_back(station);
        // Multiplying by `side` makes a move in the flagged direction positive: -1 times -1.5 is
        // 1.5, above the threshold.
        moved += side * station.shiftSigma > MovedSigma ? 1 : 0;
    }
    const auto others = static_cast<long>(stations.size());
    const bool antennaMoved =
        attribution.otherAntenna && side * attribution.otherAntenna->shiftSigma > MovedSigma;
    // Half the stations are enough to point at the units: 1 of 2 does, 1 of 3 stays undetermined.
    if (others == 0)
        attribution.cause = Cause::Undetermined;
    else if (2 * moved >= others)
        attribution.cause = Cause::UnitsOrAccessPoint;
    else if (moved > 0)
        attribution.cause = Cause::Undetermined;
    else
        attribution.cause = antennaMoved ? Cause::StationOrFixture : Cause::FixtureOrCable;
    return attribution;
}

} // namespace station::report
