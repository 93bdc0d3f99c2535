// Running statistics of one series, kept in constant memory while records stream by.
#ifndef QUENTAR_TOOLS_REPORT_STATISTICS_H
#define QUENTAR_TOOLS_REPORT_STATISTICS_H

#include <map>
#include <optional>

namespace station::report {

// Readings are whole dBm: a series that moves by one step now and then would otherwise get a sigma
// of a few tenths of a dB, and every one-step change would land in the 2- or 3-sigma zone.
constexpr double SigmaFloorDb = 1.0;

// d2 for subgroups of two: the mean moving range of normal data is 1.128 sigma.
constexpr double MovingRangeD2 = 1.128;

// Count, mean and spread (Welford's update: stable for long series).
class Moments {
public:
    void Add(double value);
    long Count() const { return count_; }
    double Mean() const { return mean_; }
    // The sample standard deviation; 0 below two values.
    double Deviation() const;

private:
    long count_ = 0;
    double mean_ = 0;
    double squares_ = 0;
};

// The short-term sigma: mean moving range of consecutive values over d2.
class MovingRange {
public:
    void Add(double value);
    long Ranges() const { return ranges_; }
    double Sigma() const;

private:
    std::optional<double> last_;
    double sum_ = 0;
    long ranges_ = 0;
};

// Values rounded to whole dB and counted: a few dozen bins however long the log.
class Histogram {
public:
    void Add(double value);
    long Count() const { return count_; }
    const std::map<long, long> &Bins() const { return bins_; }
    // The p-quantile (0..1) of the binned values; the histogram must not be empty.
    double Quantile(double p) const;

private:
    double ValueAt(long rank) const;

    std::map<long, long> bins_;
    long count_ = 0;
};

// The least-squares slope of values against their record number, for a rate of change.
class Trend {
public:
    void Add(double x, double y);
    std::optional<double> Slope() const; // none below five points

private:
    long count_ = 0;
    double sx_ = 0, sy_ = 0, sxx_ = 0, sxy_ = 0;
};

// A sigma that can be divided by: never below the floor.
double FlooredSigma(double sigma);

// Process capability against the limits that hold (either may be missing): min over the limits
// given of the distance from the mean in units of three sigma. None without any limit.
std::optional<double> Capability(double mean, double sigma, std::optional<double> lower,
                                 std::optional<double> upper);

} // namespace station::report

#endif
