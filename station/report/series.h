// A series: the readings of one quantity (antenna 0, antenna 1, or their imbalance) from one
// station's one fixture, in time order. Its key, and what the page draws of it.
#ifndef QUENTAR_TOOLS_REPORT_SERIES_H
#define QUENTAR_TOOLS_REPORT_SERIES_H

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include "station/report/rules.h"

namespace station::report {

enum class Quantity { Antenna0, Antenna1, Imbalance };

struct SeriesKey {
    std::string station;
    std::string fixture;
    Quantity quantity = Quantity::Antenna0;

    bool operator<(const SeriesKey &other) const
    {
        return std::tie(station, fixture, quantity) < std::tie(other.station, other.fixture, other.quantity);
    }
    bool operator==(const SeriesKey &other) const
    {
        return std::tie(station, fixture, quantity) == std::tie(other.station, other.fixture, other.quantity);
    }
};

// The antenna number of an antenna series; -1 for the imbalance.
int AntennaOf(Quantity quantity);
// "st-1 / fx-A / antenna 1", as the page names a series.
std::string Label(const SeriesKey &key);

struct ChartPoint {
    long index = 0; // 1 for the series' first record
    double value = 0;
    bool judged = false; // past the baseline: the rules ran, the EWMA is drawn
    double ewma = 0;
    Signals signals;
};

// The points of a chart in bounded memory: past the capacity every second point is dropped and
// from then on only every second one kept, so a long log draws as many points as a short one.
class ChartPoints {
public:
    static constexpr std::size_t Capacity = 2048;
    void Add(const ChartPoint &point);
    const std::vector<ChartPoint> &Points() const { return points_; }

private:
    std::vector<ChartPoint> points_;
    long stride_ = 1;
    long offered_ = 0;
};

} // namespace station::report

#endif
