/*
 * Running statistics that take one reading at a time and keep sums or whole-number bins instead of
 * the readings, plus the capability figure built on a mean and a sigma.
 */
#include "station/report/statistics.h"

#include <algorithm>
#include <cmath>

namespace station::report {

void Moments::Add(double value)
{
    ++count_;
    const double delta = value - mean_;
    mean_ += delta / static_cast<double>(count_);
    // Welford's method uses the deviation before and after the mean moves: for 2 then 4, delta is
    // 2, the mean becomes 3 and 2 * 1 is added.
    squares_ += delta * (value - mean_);
}

double Moments::Deviation() const
{
    return count_ < 2 ? 0 : std::sqrt(std::max(0.0, squares_ / static_cast<double>(count_ - 1)));
}

void MovingRange::Add(double value)
{
    if (last_) {
        sum_ += std::fabs(value - *last_);
        ++ranges_;
    }
    last_ = value;
}

double MovingRange::Sigma() const
{
    // Averages the steps between neighbours, so a slow drift raises this far less than it raises
    // Moments::Deviation.
    return ranges_ == 0 ? 0 : sum_ / static_cast<double>(ranges_) / MovingRangeD2;
}

void Histogram::Add(double value)
{
    ++bins_[std::lround(value)];
    ++count_;
}

double Histogram::ValueAt(long rank) const
{
    long seen = 0;
    for (const auto &[value, count] : bins_) {
        seen += count;
        if (seen > rank)
            return static_cast<double>(value);
    }
    return bins_.empty() ? 0 : static_cast<double>(bins_.rbegin()->first);
}

double Histogram::Quantile(double p) const
{
    // The value of rank p * (n - 1), interpolated between neighbouring ranks as most tools do.
    const double rank = std::clamp(p, 0.0, 1.0) * static_cast<double>(std::max(count_ - 1, 0L));
    // With four readings and p = 0.5 the rank is 1.5, halfway between the second and third
    // smallest.
    const long below = static_cast<long>(std::floor(rank));
    const double fraction = rank - static_cast<double>(below);
    const double low = ValueAt(below);
    return fraction == 0 ? low : low + fraction * (ValueAt(below + 1) - low);
}

void Trend::Add(double x, double y)
{
    ++count_;
    sx_ += x;
    sy_ += y;
    sxx_ += x * x;
    sxy_ += x * y;
}

std::optional<double> Trend::Slope() const
{
    const double n = static_cast<double>(count_);
    const double denominator = n * sxx_ - sx_ * sx_;
    // The denominator is 0 when all x are equal, where no slope exists.
    if (count_ < 5 || denominator <= 0)
        return std::nullopt;
    return (n * sxy_ - sx_ * sy_) / denominator;
}

double FlooredSigma(double sigma)
{
    return std::isfinite(sigma) ? std::max(sigma, SigmaFloorDb) : SigmaFloorDb;
}

std::optional<double> Capability(double mean, double sigma, std::optional<double> lower,
                                 std::optional<double> upper)
{
    // The nearer limit decides. The result is negative when the mean lies outside a limit, and
    // empty when there are no limits.
    std::optional<double> worst;
    const double spread = 3 * FlooredSigma(sigma);
    if (lower)
        worst = (mean - *lower) / spread;
    if (upper)
        worst = std::min(worst.value_or((*upper - mean) / spread), (*upper - mean) / spread);
    return worst;
}

} // namespace station::report
