/*
 * Turns a stream of check records into yields, per-series statistics and confirmed shifts. Add
 * sends each record to the yield counts, the golden series or the reading series; a reading series
 * first learns its baseline, then runs the rules on every later reading. A signal opens an episode
 * on its side, and an episode that holds long enough becomes a pending flag. Finish builds the
 * report from this state without changing it, and only there is the cause of each flag worked out.
 * Records must come in time order, because episodes, snapshots and the first and last times follow
 * the order of the calls.
 */
#include "station/report/analysis.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace station::report {

namespace {

// Same bit layout as FirstRule tests: a rule's bit position is its enumerator's value.
constexpr unsigned EwmaBit = 1u << static_cast<unsigned>(Rule::Ewma);

// The first rule, in the table's order, among those that fired.
Rule FirstRule(unsigned fired)
{
    for (const RuleFacts &facts : Rules)
        if (fired & (1u << static_cast<unsigned>(facts.rule)))
            return facts.rule;
    return Rule::Ewma;
}

// Whole units until the EWMA reaches the minimum, rounded up. With an EWMA of -60, a minimum of
// -65 and a slope of -0.4 per record, 5 / 0.4 = 12.5 gives 13.
std::optional<long> UnitsToMin(double ewma, std::optional<double> lower, std::optional<double> slope)
{
    if (!lower)
        return std::nullopt;
    if (ewma <= *lower)
        return 0;
    // A flat or rising trend never reaches the minimum, and a zero slope would divide by zero
    // below.
    if (!slope || *slope >= 0)
        return std::nullopt;
    return static_cast<long>(std::ceil((ewma - *lower) / -*slope));
}

} // namespace

// Units are summed, not matched, so a serial checked at two stations counts twice in a line's
// total.
void Counts::Add(const Counts &other)
{
    checks += other.checks;
    units += other.units;
    firstPass += other.firstPass;
    finalPass += other.finalPass;
    fail += other.fail;
    invalid += other.invalid;
}

// The base moments and range stop growing once `judged` is set; the `all` figures take every
// reading.
struct Analysis::Series {
    // One shift on one side, open from its first signal. Until it is flagged, a return to the
    // centre line resets it.
    struct Episode {
        bool open = false;
        bool flagged = false;
        int beyond = 0; // records in a row with the EWMA beyond its limit on this side
        Rule rule = Rule::Ewma;
        std::string uuid;
        std::string time;
        long index = 0;
        double value = 0;
        std::vector<ShiftSnapshot> snapshot;
        Trend trend; // of the readings since the first signal: the shift's rate
    };

    SeriesKey key;
    std::string cable;
    std::optional<double> lower;
    std::optional<double> upper;
    // Tells the first record from one without limits, so that the first limits do not count as a
    // change.
    bool limitsSeen = false;
    bool limitsChanged = false;
    long count = 0;
    Moments all;
    MovingRange allRange;
    Histogram histogram;
    Moments base;
    MovingRange baseRange;
    bool judged = false;
    RuleState rules;
    ChartPoints points;
    long signals = 0;
    ShiftSnapshot sums; // of the standardised readings after the baseline
    std::array<Episode, 2> sides;   // rising, falling
};

// A moving range needs two readings. A baseline of 0 would also never equal the count in
// AddReading, and no series would ever be judged.
Analysis::Analysis(std::size_t baseline) : baseline_(std::max<std::size_t>(baseline, 2)) {}

// Defined here, where Series is complete, because the unique_ptr elements need the full type to
// delete it.
Analysis::~Analysis() = default;

// Series are only appended, so a position in series_ keeps its meaning in index_ and in every
// snapshot taken earlier.
Analysis::Series &Analysis::SeriesFor(const SeriesKey &key)
{
    const auto found = index_.find(key);
    if (found != index_.end())
        return *series_[found->second];
    index_.emplace(key, series_.size());
    series_.push_back(std::make_unique<Series>());
    series_.back()->key = key;
    return *series_.back();
}

// Entry i belongs to series_[i]. Series that appear later have no entry, which Finish reads as
// zero sums.
std::vector<ShiftSnapshot> Analysis::Snapshot() const
{
    std::vector<ShiftSnapshot> snapshot;
    snapshot.reserve(series_.size());
    for (const auto &series : series_)
        snapshot.push_back(series->sums);
    return snapshot;
}

void Analysis::Add(const Record &record)
{
    ++records_;
    if (firstTime_.empty())
        firstTime_ = record.time;
    lastTime_ = record.time;
    // Engineering records count in the record total and the time range, and nowhere else.
    if (record.purpose == Purpose::Engineering)
        return;
    if (record.purpose == Purpose::Golden) {
        AddGolden(record);
        return;
    }
    CountCheck(record);
    // An INVALID check's readings are not measurements of the unit: counted, never charted.
    if (record.verdict == Verdict::Invalid)
        return;
    for (int antenna = 0; antenna < AntennaCount; ++antenna)
        if (record.antennaDbm[antenna])
            AddReading(record, antenna == 0 ? Quantity::Antenna0 : Quantity::Antenna1, *record.antennaDbm[antenna],
                       record.minDbm, record.maxDbm);
    // The logged imbalance wins; without it, readings of -57 and -60 give 3. It is passed on with
    // a maximum only.
    std::optional<double> imbalance = record.imbalanceDb;
    if (!imbalance && record.antennaDbm[0] && record.antennaDbm[1])
        imbalance = std::fabs(*record.antennaDbm[0] - *record.antennaDbm[1]);
    if (imbalance)
        AddReading(record, Quantity::Imbalance, *imbalance, std::nullopt, record.maxImbalanceDb);
}

// First-pass yield is fixed by a unit's first check, final yield follows its latest. A serial that
// fails and then passes adds 2 checks, 1 unit, 0 to firstPass and 1 to finalPass.
void Analysis::CountCheck(const Record &record)
{
    Counts &counts = stations_[{record.line, record.station}];
    const bool passed = record.verdict == Verdict::Pass;
    ++counts.checks;
    counts.fail += record.verdict == Verdict::Fail ? 1 : 0;
    counts.invalid += record.verdict == Verdict::Invalid ? 1 : 0;
    // The separator keeps station "A1" with serial "2" apart from station "A" with serial "12". A
    // record without a serial is keyed by its uuid.
    const std::string unitKey = record.station + '\x1f' + (record.serial.empty() ? record.uuid : record.serial);
    const auto [unit, added] = units_.try_emplace(unitKey);
    if (added) {
        // The pointer stays valid while stations are added, because std::map does not move its
        // elements.
        unit->second.counts = &counts;
        ++counts.units;
        counts.firstPass += passed ? 1 : 0;
        counts.finalPass += passed ? 1 : 0;
    } else if (unit->second.lastPassed != passed) {
        // Only a changed verdict moves the total, and it moves where the unit was first counted,
        // so finalPass cannot exceed that entry's units.
        unit->second.counts->finalPass += passed ? 1 : -1;
    }
    unit->second.lastPassed = passed;
}

void Analysis::AddGolden(const Record &record)
{
    if (record.verdict == Verdict::Invalid)
        return;
    for (int antenna = 0; antenna < AntennaCount; ++antenna) {
        if (!record.antennaDbm[antenna])
            continue;
        const SeriesKey key{record.station, record.fixture, antenna == 0 ? Quantity::Antenna0 : Quantity::Antenna1};
        GoldenSeries &golden = golden_[key];
        golden.key = key;
        golden.lower = record.minDbm;
        // Numbering continues from the last point, not from the size, so dropping old points does
        // not renumber the rest.
        const long index = golden.points.empty() ? 1 : golden.points.back().index + 1;
        // The newest checks matter most: past the chart's capacity the oldest half goes.
        if (golden.points.size() == ChartPoints::Capacity)
            golden.points.erase(golden.points.begin(), golden.points.begin() + ChartPoints::Capacity / 2);
        golden.points.push_back({index, record.time, *record.antennaDbm[antenna]});
    }
}

// Updates the running figures first, then either extends the baseline or judges the reading, and
// last adds the reading to the sums that attribution uses.
void Analysis::AddReading(const Record &record, Quantity quantity, double value, std::optional<double> lower,
                          std::optional<double> upper)
{
    Series &series = SeriesFor({record.station, record.fixture, quantity});
    series.cable = record.cable;
    if (series.limitsSeen && (series.lower != lower || series.upper != upper))
        series.limitsChanged = true;
    series.limitsSeen = true;
    series.lower = lower;
    series.upper = upper;
    ++series.count;
    series.all.Add(value);
    series.allRange.Add(value);
    series.histogram.Add(value);

    ChartPoint point;
    point.index = series.count;
    point.value = value;
    if (!series.judged) {
        series.base.Add(value);
        series.baseRange.Add(value);
        // The reading that completes the baseline still belongs to it: with a baseline of 30, the
        // 31st reading is the first to be judged.
        if (static_cast<std::size_t>(series.base.Count()) == baseline_) {
            series.rules = RuleState(series.base.Mean(), FlooredSigma(series.baseRange.Sigma()));
            series.judged = true;
        }
        series.points.Add(point);
        return;
    }

    const Signals signals = series.rules.Add(value);
    point.judged = true;
    point.ewma = series.rules.Ewma();
    point.signals = signals;
    series.points.Add(point);
    series.signals += signals.Any() ? 1 : 0;

    // Imbalance readings are judged and charted, but never open an episode or raise a flag.
    if (quantity != Quantity::Imbalance) {
        const double fromCentre = series.rules.Ewma() - series.rules.Centre();
        for (int side : {+1, -1}) {
            Series::Episode &episode = series.sides[side > 0 ? 0 : 1];
            // Runs before the flagged test, so the slope keeps following the shift after its flag.
            // The opening reading is added further down, once only.
            if (episode.open)
                episode.trend.Add(static_cast<double>(series.count), value);
            // A flagged side is never reset, so a series raises at most one flag for each
            // direction.
            if (episode.flagged)
                continue;
            const unsigned fired = signals.Side(side);
            // A shift is over once the EWMA is back on or across the centre line.
            if (episode.open && side * fromCentre <= 0 && !fired)
                episode = Series::Episode{};
            // Any rule may open the episode, while confirmation below needs the EWMA. This reading
            // is not yet in the series' own sums, so its movement since the snapshot includes it.
            if (!episode.open && fired) {
                episode.open = true;
                episode.rule = FirstRule(fired);
                episode.uuid = record.uuid;
                episode.time = record.time;
                episode.index = series.count;
                episode.value = value;
                episode.snapshot = Snapshot();
                episode.trend.Add(static_cast<double>(series.count), value);
            }
            // Confirmed against the larger of the baseline's sigma and the short-term sigma of every
            // record so far: a calm baseline must not make a healthy series look shifted, and a moving
            // range hardly grows with a slow drift.
            const double sigma = std::max(series.rules.Sigma(), FlooredSigma(series.allRange.Sigma()));
            // The EWMA rule must have fired and the distance must also exceed the width for the
            // larger sigma.
            const bool holding = (fired & EwmaBit) && side * fromCentre > series.rules.EwmaHalfWidth(sigma);
            // One record that does not hold restarts the run: 19 in a row and then a miss count
            // for nothing.
            episode.beyond = holding ? episode.beyond + 1 : 0;
            if (episode.beyond >= FlagConfirmation) {
                episode.flagged = true;
                PendingFlag pending;
                FlagReport &flag = pending.report;
                flag.key = series.key;
                flag.cable = series.cable;
                flag.rule = episode.rule;
                flag.side = side;
                flag.firstCheck = episode.uuid;
                flag.firstTime = episode.time;
                flag.firstIndex = episode.index;
                flag.firstValue = episode.value;
                flag.confirmedCheck = record.uuid;
                flag.confirmedTime = record.time;
                flag.confirmedIndex = series.count;
                // The episode can give its snapshot away, because a flagged side no longer reads
                // it.
                pending.snapshot = std::move(episode.snapshot);
                flags_.push_back(std::move(pending));
            }
        }
    }
    // Distance from the baseline centre in baseline sigmas: a centre of -57, a sigma of 1.5 and a
    // reading of -60 give -2. Baseline readings return earlier and never enter these sums.
    const double z = (value - series.rules.Centre()) / series.rules.Sigma();
    series.sums.sum += z;
    ++series.sums.count;
}

// Before the baseline is complete, the centre and sigma come from the readings so far, the EWMA
// stands at that centre and its half width is 0.
SeriesReport Analysis::Describe(const Series &series) const
{
    SeriesReport report;
    report.key = series.key;
    report.cable = series.cable;
    report.count = series.count;
    report.baselineCount = series.base.Count();
    report.judged = series.judged;
    report.mean = series.all.Mean();
    report.overallSigma = series.all.Deviation();
    report.shortSigma = series.allRange.Sigma();
    report.centre = series.judged ? series.rules.Centre() : series.base.Mean();
    report.controlSigma = series.judged ? series.rules.Sigma() : FlooredSigma(series.baseRange.Sigma());
    report.ewma = series.judged ? series.rules.Ewma() : report.centre;
    report.ewmaHalfWidth = series.judged ? series.rules.EwmaHalfWidth() : 0;
    report.lower = series.lower;
    report.upper = series.upper;
    report.limitsChanged = series.limitsChanged;
    // Cpk takes the short-term sigma and Ppk the overall one, so a slow drift lowers Ppk more than
    // Cpk.
    report.cpk = Capability(report.mean, report.shortSigma, series.lower, series.upper);
    report.ppk = Capability(report.mean, report.overallSigma, series.lower, series.upper);
    report.histogram = series.histogram;
    report.points = series.points.Points();
    report.signals = series.signals;
    report.flagged = series.sides[0].flagged || series.sides[1].flagged;
    // Only a falling shift approaches the minimum, so a rising one gets no estimate.
    if (series.sides[1].flagged)
        report.unitsToMin = UnitsToMin(report.ewma, series.lower, series.sides[1].trend.Slope());
    return report;
}

Report Analysis::Finish() const
{
    Report report;
    report.baseline = baseline_;
    report.records = records_;
    report.firstTime = firstTime_;
    report.lastTime = lastTime_;
    std::map<std::string, Counts> lines;
    for (const auto &[where, counts] : stations_) {
        report.stations.push_back({where.first, where.second, counts});
        report.line.Add(counts);
        lines[where.first].Add(counts);
    }
    for (const auto &[name, counts] : lines)
        report.lines.push_back({name, "", counts});
    for (const auto &[key, position] : index_)
        (key.quantity == Quantity::Imbalance ? report.imbalances : report.antennas)
            .push_back(Describe(*series_[position]));
    for (const auto &[key, golden] : golden_)
        report.golden.push_back(golden);

    // Movements run from the shift's first signal to the latest record, not to its confirmation,
    // so a flag's attribution can still change as records arrive.
    for (const PendingFlag &pending : flags_) {
        FlagReport flag = pending.report;
        std::vector<std::pair<SeriesKey, Movement>> movements;
        for (std::size_t i = 0; i < series_.size(); ++i) {
            const Series &series = *series_[i];
            if (series.key.quantity == Quantity::Imbalance)
                continue;
            const ShiftSnapshot then = i < pending.snapshot.size() ? pending.snapshot[i] : ShiftSnapshot{};
            // A sum of 4 over 10 readings then and -26 over 30 now give -30 / 20 = -1.5 sigma. A
            // series without new readings is left out, which also avoids dividing by zero.
            const long count = series.sums.count - then.count;
            if (count <= 0)
                continue;
            movements.push_back(
                {series.key, {series.key.station, series.key.fixture, count,
                              (series.sums.sum - then.sum) / static_cast<double>(count)}});
        }
        flag.attribution = Attribute(flag.key, flag.side, movements);
        if (flag.side < 0) {
            const Series &series = *series_[index_.at(flag.key)];
            flag.unitsToMin =
                UnitsToMin(series.rules.Ewma(), series.lower, series.sides[1].trend.Slope());
        }
        report.flags.push_back(std::move(flag));
    }
    return report;
}

} // namespace station::report
