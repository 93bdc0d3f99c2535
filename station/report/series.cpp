/*
 * Names series and thins their chart points so that a long log still fits a fixed capacity.
 */
#include "station/report/series.h"

namespace station::report {

int AntennaOf(Quantity quantity)
{
    switch (quantity) {
    case Quantity::Antenna0:
        return 0;
    case Quantity::Antenna1:
        return 1;
    case Quantity::Imbalance:
        break;
    }
    return -1;
}

std::string Label(const SeriesKey &key)
{
    const int antenna = AntennaOf(key.quantity);
    return key.station + " / " + key.fixture + " / " +
           (antenna < 0 ? std::string("imbalance") : "antenna " + std::to_string(antenna));
}

void ChartPoints::Add(const ChartPoint &point)
{
    if (offered_++ % stride_ != 0)
        return;
    // At the 2049th point the 1024 at even positions stay and the stride becomes 2. Old and new
    // points are then evenly spaced, as the stride counts from the first point offered.
    if (points_.size() == Capacity) {
        std::vector<ChartPoint> kept;
        kept.reserve(Capacity);
        for (std::size_t i = 0; i < points_.size(); i += 2)
            kept.push_back(points_[i]);
        points_.swap(kept);
        stride_ *= 2;
        if ((offered_ - 1) % stride_ != 0)
            return;
    }
    points_.push_back(point);
}

} // namespace station::report
