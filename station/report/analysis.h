// The line report's engine: records stream in, in time order, and each series keeps running state
// only, so memory grows with the number of series (and of units, for the yields), not of records.
#ifndef QUENTAR_TOOLS_REPORT_ANALYSIS_H
#define QUENTAR_TOOLS_REPORT_ANALYSIS_H

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "station/report/cause.h"
#include "station/report/record.h"
#include "station/report/rules.h"
#include "station/report/series.h"
#include "station/report/statistics.h"

namespace station::report {

constexpr std::size_t DefaultBaseline = 30;

// A flag is a shift that holds: the EWMA beyond its limit on one side for this many records in a
// row (the limit taken with the larger of the baseline's sigma and the short-term sigma so far).
// Each rule on its own fires by chance about once in a few hundred healthy records, and a
// 30-record baseline misplaces the centre by about half an EWMA sigma; 20 in a row kept 500
// simulated lines of 19 healthy series free of false flags and still confirmed a cable losing
// 0.05 dB a unit within 100 units. The flag names the first rule that saw the shift.
constexpr int FlagConfirmation = 20;

struct Counts {
    long checks = 0;
    long units = 0;
    long firstPass = 0; // units whose first check here passed
    long finalPass = 0; // units whose last check here passed
    long fail = 0;
    long invalid = 0;
    void Add(const Counts &other);
};

struct StationSummary {
    std::string line;
    std::string station;
    Counts counts;
};

struct SeriesReport {
    SeriesKey key;
    std::string cable; // of the latest record
    long count = 0;
    long baselineCount = 0;
    bool judged = false; // the baseline was complete, the rules ran
    double mean = 0;
    double overallSigma = 0;
    double shortSigma = 0; // moving range / d2, over all records
    double centre = 0;     // of the baseline
    double controlSigma = 0;
    double ewma = 0;
    double ewmaHalfWidth = 0;
    std::optional<double> lower; // the limits of the latest record
    std::optional<double> upper;
    bool limitsChanged = false;
    std::optional<double> cpk;
    std::optional<double> ppk;
    Histogram histogram;
    std::vector<ChartPoint> points;
    long signals = 0; // records where any rule fired
    bool flagged = false;
    std::optional<long> unitsToMin;
};

struct FlagReport {
    SeriesKey key;
    std::string cable;
    Rule rule = Rule::Ewma; // the first rule that saw the shift
    int side = -1;          // -1 falling, +1 rising
    std::string firstCheck;
    std::string firstTime;
    long firstIndex = 0;
    double firstValue = 0;
    std::string confirmedCheck;
    std::string confirmedTime;
    long confirmedIndex = 0;
    Attribution attribution;
    std::optional<long> unitsToMin;
};

struct GoldenPoint {
    long index = 0;
    std::string time;
    double value = 0;
};

struct GoldenSeries {
    SeriesKey key;
    std::optional<double> lower;
    std::vector<GoldenPoint> points;
};

struct Report {
    std::size_t baseline = DefaultBaseline;
    long records = 0;
    std::string firstTime;
    std::string lastTime;
    Counts line; // the whole log
    std::vector<StationSummary> stations;
    std::vector<StationSummary> lines; // each line's stations together; `station` empty
    std::vector<SeriesReport> antennas;   // by key
    std::vector<SeriesReport> imbalances; // by key
    std::vector<GoldenSeries> golden;
    std::vector<FlagReport> flags; // in the order they were confirmed
};

class Analysis {
public:
    explicit Analysis(std::size_t baseline = DefaultBaseline);
    ~Analysis();
    Analysis(const Analysis &) = delete;
    Analysis &operator=(const Analysis &) = delete;

    void Add(const Record &record);
    Report Finish() const;

private:
    struct Series;
    struct Unit {
        Counts *counts = nullptr; // of the station that checked it
        bool lastPassed = false;
    };

    Series &SeriesFor(const SeriesKey &key);
    void AddReading(const Record &record, Quantity quantity, double value, std::optional<double> lower,
                    std::optional<double> upper);
    void AddGolden(const Record &record);
    void CountCheck(const Record &record);
    std::vector<ShiftSnapshot> Snapshot() const;
    SeriesReport Describe(const Series &series) const;

    std::size_t baseline_;
    long records_ = 0;
    std::string firstTime_;
    std::string lastTime_;
    std::map<SeriesKey, std::size_t> index_;
    std::deque<std::unique_ptr<Series>> series_; // in order of first appearance
    std::map<SeriesKey, GoldenSeries> golden_;
    std::map<std::pair<std::string, std::string>, Counts> stations_;
    std::unordered_map<std::string, Unit> units_; // by station and serial
    struct PendingFlag {
        FlagReport report;
        std::vector<ShiftSnapshot> snapshot; // of every series, when the shift's first signal came
    };
    std::vector<PendingFlag> flags_;
};

} // namespace station::report

#endif
