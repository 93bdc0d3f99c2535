// The line report's engine on small fixtures that show each rule, and on simulated lines: a worn
// cable on one fixture, and a shift of the whole line.
#include <gtest/gtest.h>

#include <cmath>

#include "station/report/analysis.h"
#include "tests/support/line_history.h"

namespace {

using namespace station::report;

// Feeds each row's values one at a time to a fresh RuleState and notes the position at which the
// row's rule first signals on the row's side. Rows with 0 are near misses, which pin the edge of a
// rule as firmly as the rows that fire.
TEST(ReportRules, EachRuleFiresWhereItsPatternCompletes)
{
    // Centre 0, sigma 1: the values are already in sigmas. `first` counts from 1; 0 is never.
    const struct {
        const char *name;
        std::vector<double> values;
        Rule rule;
        // +1 looks for the pattern above the centre or rising, -1 below or falling. A pattern
        // split between the sides does not count: 2.5 and -2.5 are both beyond 2 sigma, yet
        // neither side has two.
        int side;
        // Positions mark the point that completes the pattern: six rising values signal at the
        // 6th. A tie restarts a trend, so 1, 0.8, 0.8, 0.4, 0.2, 0, -0.2 leaves five falling
        // points after the tie, one short. A point on the centre likewise ends a run on one side.
        int first;
    } rows[] = {
        {"one point beyond 3 sigma", {0, 1, 3.5}, Rule::Beyond3Sigma, +1, 3},
        {"a point at exactly 3 sigma is not beyond", {0, 3, -3}, Rule::Beyond3Sigma, +1, 0},
        {"below 3 sigma", {0, -3.2}, Rule::Beyond3Sigma, -1, 2},
        {"2 of 3 beyond 2 sigma", {2.5, 0, 2.1}, Rule::TwoOf3Beyond2Sigma, +1, 3},
        {"2 of 3 beyond 2 sigma on opposite sides", {2.5, -2.5, 0.5}, Rule::TwoOf3Beyond2Sigma, +1, 0},
        {"4 of 5 beyond 1 sigma", {-1.5, -1.5, 0, -1.5, -1.2}, Rule::FourOf5Beyond1Sigma, -1, 5},
        {"3 of 5 beyond 1 sigma", {1.5, 1.5, 0, 0, 1.5}, Rule::FourOf5Beyond1Sigma, +1, 0},
        {"8 in a row on one side", {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, Rule::EightOnOneSide, +1, 8},
        {"7 in a row on one side, then the centre", {-1, -1, -1, -1, -1, -1, -1, 0, -1}, Rule::EightOnOneSide, -1, 0},
        {"6 rising", {-1, -0.8, -0.6, -0.4, -0.2, 0}, Rule::SixTrending, +1, 6},
        {"6 falling with a tie", {1, 0.8, 0.8, 0.4, 0.2, 0, -0.2}, Rule::SixTrending, -1, 0},
        {"a sustained shift of 1.5 sigma reaches the EWMA's limit", {1.5, 1.5, 1.5, 1.5, 1.5, 1.5},
         Rule::Ewma, +1, 5},
        {"a single large point does not move the EWMA past its limit", {2.9, 0, 0, 0}, Rule::Ewma, +1, 0},
    };
    for (const auto &row : rows) {
        RuleState state(0, 1);
        int first = 0;
        // Side gives a bit mask with one bit per rule, at the position of the rule's enum value.
        // The loop ends at the first hit, so later signals cannot overwrite the position, and
        // other rules firing on the same values are ignored.
        for (std::size_t i = 0; i < row.values.size() && first == 0; ++i)
            if (state.Add(row.values[i]).Side(row.side) & (1u << static_cast<unsigned>(row.rule)))
                first = static_cast<int>(i) + 1;
        EXPECT_EQ(first, row.first) << row.name << ": expected first at " << row.first << ", got " << first;
    }
}

TEST(ReportStatistics, MomentsRangesQuantilesAndCapability)
{
    Moments moments;
    MovingRange range;
    Histogram histogram;
    // The three accumulators share the same values, but the order matters to the moving range
    // alone, which works on neighbouring pairs.
    for (double value : {-60.0, -58.0, -59.0, -57.0, -61.0}) {
        moments.Add(value);
        range.Add(value);
        histogram.Add(value);
    }
    EXPECT_DOUBLE_EQ(moments.Mean(), -59);
    // The squared distances from -59 are 1, 1, 0, 4 and 4. Their sum of 10 is divided by 4, one
    // less than the count, which gives 2.5.
    EXPECT_NEAR(moments.Deviation(), std::sqrt(2.5), 1e-12);
    // The steps between neighbours are 2, 1, 2 and 4, so five values give four ranges with a mean
    // of 2.25, which is then divided by 1.128.
    EXPECT_NEAR(range.Sigma(), (2 + 1 + 2 + 4) / 4.0 / 1.128, 1e-12);
    EXPECT_DOUBLE_EQ(histogram.Quantile(0), -61);
    EXPECT_DOUBLE_EQ(histogram.Quantile(0.5), -59);
    EXPECT_DOUBLE_EQ(histogram.Quantile(0.25), -60);
    EXPECT_DOUBLE_EQ(histogram.Quantile(1), -57);
    // Quantiles interpolate between the sorted values -61 to -57: 0.125 of the four gaps is
    // position 0.5, halfway between -61 and -60. At 0.25 the position is exactly 1, hence -60
    // above.
    EXPECT_DOUBLE_EQ(histogram.Quantile(0.125), -60.5);

    // Capability is the distance from the mean to the nearer limit over three sigmas. For the
    // first row that is (-58 + 70) / 6 = 2; for the second the lower limit would give 30 / 6 = 5,
    // but the upper gives 6 / 6 = 1 and wins. With zero spread, SigmaFloorDb stands in for sigma
    // and keeps the division finite.
    const struct {
        const char *name;
        double mean, sigma;
        std::optional<double> lower, upper, expected;
    } rows[] = {
        {"minimum only", -58, 2, -70, std::nullopt, 2.0},
        {"both limits, the nearer one counts", -40, 2, -70, -34, 1.0},
        {"zero spread takes the sigma floor", -58, 0, -70, std::nullopt, 12 / (3 * SigmaFloorDb)},
        {"no limit, no capability", -58, 2, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &row : rows) {
        const auto got = Capability(row.mean, row.sigma, row.lower, row.upper);
        // Ends the test when just one of the two has a value, so the expected figure can be
        // dereferenced whenever the computed one is present.
        ASSERT_EQ(got.has_value(), row.expected.has_value()) << row.name;
        if (got) {
            EXPECT_NEAR(*got, *row.expected, 1e-12) << row.name << ": expected " << *row.expected << ", got " << *got;
        }
    }
}

TEST(ReportCause, MovementsOfTheOthersNameTheCause)
{
    // The series under suspicion in each row. It is judged against the other antenna on its own
    // fixture and against the same antenna at other stations.
    const SeriesKey flagged{"st-3", "fx-B", Quantity::Antenna1};
    // Builds one entry whose key and movement name the same station and fixture. The 100 is the
    // same throughout, so the rows differ only in which series are present and how far each
    // shifted.
    auto at = [](const char *station, const char *fixture, Quantity quantity, double shift) {
        return std::pair<SeriesKey, Movement>{{station, fixture, quantity}, {station, fixture, 100, shift}};
    };
    const struct {
        const char *name;
        std::vector<std::pair<SeriesKey, Movement>> movements;
        // Shifts of 0.1 to 0.3 count as not moved. When all the other stations moved, that
        // outweighs both antennas of the fixture having moved. One mover among three other
        // stations is too few to blame the units and too many to clear them, and with no other
        // station there is nothing to compare, so both stay undetermined.
        Cause expected;
    } rows[] = {
        {"only the flagged antenna moved",
         {at("st-3", "fx-B", Quantity::Antenna1, -4), at("st-3", "fx-B", Quantity::Antenna0, 0.1),
          at("st-1", "fx-A", Quantity::Antenna1, 0.2), at("st-2", "fx-B", Quantity::Antenna1, -0.3)},
         Cause::FixtureOrCable},
        {"both antennas of the fixture moved",
         {at("st-3", "fx-B", Quantity::Antenna1, -4), at("st-3", "fx-B", Quantity::Antenna0, -3),
          at("st-1", "fx-A", Quantity::Antenna1, 0.2), at("st-2", "fx-B", Quantity::Antenna1, -0.3)},
         Cause::StationOrFixture},
        {"every station moved",
         {at("st-3", "fx-B", Quantity::Antenna1, -4), at("st-3", "fx-B", Quantity::Antenna0, -3),
          at("st-1", "fx-A", Quantity::Antenna1, -3), at("st-2", "fx-B", Quantity::Antenna1, -2.5)},
         Cause::UnitsOrAccessPoint},
        {"others moved the other way", 
         {at("st-3", "fx-B", Quantity::Antenna1, -4), at("st-1", "fx-A", Quantity::Antenna1, 3),
          at("st-2", "fx-B", Quantity::Antenna1, 3)},
         Cause::FixtureOrCable},
        {"one of three other stations moved",
         {at("st-3", "fx-B", Quantity::Antenna1, -4), at("st-1", "fx-A", Quantity::Antenna1, -3),
          at("st-2", "fx-B", Quantity::Antenna1, 0), at("st-4", "fx-B", Quantity::Antenna1, 0)},
         Cause::Undetermined},
        {"no other station", {at("st-3", "fx-B", Quantity::Antenna1, -4)}, Cause::Undetermined},
    };
    for (const auto &row : rows) {
        // The -1 says that the flagged series fell, so only falls elsewhere count as moving with
        // it. Stations that rose by 3 are treated like stations that stayed put.
        const Attribution got = Attribute(flagged, -1, row.movements);
        EXPECT_EQ(got.cause, row.expected)
            << row.name << ": expected " << FactsOf(row.expected).id << ", got " << FactsOf(got.cause).id;
    }
}

// Runs a whole simulated line through the engine, adding the records in the order MakeLine gives
// them and closing with Finish. The tests below use the default baseline, which the flag positions
// are compared with.
Report Analyse(const fixtures::LineShape &shape, std::size_t baseline = DefaultBaseline)
{
    Analysis analysis(baseline);
    for (const Record &record : fixtures::MakeLine(shape))
        analysis.Add(record);
    return analysis.Finish();
}

TEST(ReportLine, AWornCableIsFlaggedAsFixtureOrCableAndNothingElse)
{
    // Repeated over several seeds so that the verdict does not hang on one particular simulated
    // history.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        fixtures::LineShape shape;
        shape.seed = seed;
        // The shape counts stations and fixtures from 0 and the labels from 1 or A, so station 2
        // and fixture 1 appear as st-3 and fx-B.
        shape.wornStation = 2;
        shape.wornFixture = 1;
        const Report report = Analyse(shape);
        // Exactly one flag: a second would mean that the wear on one cable was also blamed on a
        // healthy series. It has to be an assertion, since front() needs an element.
        ASSERT_EQ(report.flags.size(), 1u) << "seed " << seed;
        const FlagReport &flag = report.flags.front();
        EXPECT_EQ(Label(flag.key), "st-3 / fx-B / antenna 1") << "seed " << seed;
        EXPECT_EQ(flag.side, -1) << "seed " << seed;
        EXPECT_EQ(flag.attribution.cause, Cause::FixtureOrCable) << "seed " << seed;
        // The flag must be confirmed within 120 units of the onset of wear, and its first sign
        // must lie after the baseline, whose records set the limits and are not judged.
        EXPECT_LE(flag.confirmedIndex, shape.onset + 120) << "seed " << seed;
        EXPECT_GT(flag.firstIndex, static_cast<long>(DefaultBaseline)) << "seed " << seed;
        EXPECT_EQ(flag.attribution.otherStations.size(), 4u) << "seed " << seed;
        // 10 dB lost by the end: antenna 1's -58 dBm is past the minimum of -65 dBm.
        EXPECT_EQ(flag.unitsToMin, 0) << "seed " << seed;
        // Five stations with two fixtures of two antennas each give 20 antenna series and as many
        // golden ones, and one imbalance series per fixture makes 10.
        EXPECT_EQ(report.antennas.size(), 20u);
        EXPECT_EQ(report.imbalances.size(), 10u);
        EXPECT_EQ(report.golden.size(), 20u);
    }
}

TEST(ReportLine, WarnsHowManyUnitsRemainBeforeTheMinimum)
{
    // 100 units into the wear, 5 dB lost: -63 dBm, 2 dB above the minimum at 0.05 dB a unit.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        fixtures::LineShape shape;
        shape.seed = seed;
        shape.units = 300;
        shape.wornStation = 0;
        const Report report = Analyse(shape);
        ASSERT_EQ(report.flags.size(), 1u) << "seed " << seed;
        // A missing forecast is different from a forecast of 0, which the worn cable test expects
        // once the minimum has been passed; here there must be a figure.
        ASSERT_TRUE(report.flags[0].unitsToMin) << "seed " << seed;
        // 2 dB at 0.05 dB a unit is 40 units. The bounds of 10 and 100 are wide because the slope
        // is estimated from scattered readings.
        EXPECT_GE(*report.flags[0].unitsToMin, 10) << "seed " << seed;
        EXPECT_LE(*report.flags[0].unitsToMin, 100) << "seed " << seed;
    }
}

TEST(ReportLine, AShiftOfEveryStationIsUnitsOrAccessPoint)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        fixtures::LineShape shape;
        shape.seed = seed;
        shape.lineWide = true;
        const Report report = Analyse(shape);
        // Counts only the flags that have both the line-wide cause and a downward side. A flag of
        // another kind would not fail the test by itself, but a series lacking its line-wide flag
        // would.
        long lineWide = 0;
        for (const FlagReport &flag : report.flags)
            lineWide += flag.attribution.cause == Cause::UnitsOrAccessPoint && flag.side < 0 ? 1 : 0;
        EXPECT_EQ(lineWide, 20) << "seed " << seed << ": expected every series flagged as units or access point";
    }
}

TEST(ReportLine, YieldsCountUnitsOnceAndKeepTheirLastVerdict)
{
    Analysis analysis;
    // B fails and then passes, and D is invalid and then passes, so first and last verdicts differ
    // for both. G and E are not production checks and must stay out of the yields.
    const struct {
        const char *serial;
        Verdict verdict;
        Purpose purpose;
    } checks[] = {
        {"A", Verdict::Pass, Purpose::Production},    {"B", Verdict::Fail, Purpose::Production},
        {"B", Verdict::Pass, Purpose::Production},    {"C", Verdict::Fail, Purpose::Production},
        {"D", Verdict::Invalid, Purpose::Production}, {"G", Verdict::Pass, Purpose::Golden},
        {"E", Verdict::Pass, Purpose::Engineering},   {"D", Verdict::Pass, Purpose::Production},
    };
    int n = 0;
    for (const auto &check : checks) {
        Record record;
        // Gives each record an identifier of its own, so that a repeated serial is seen as a new
        // check of the same unit and not as the same record twice.
        record.uuid = std::to_string(n++);
        record.station = "st-1";
        record.line = "line-1";
        record.fixture = "fx-A";
        record.serial = check.serial;
        record.verdict = check.verdict;
        record.purpose = check.purpose;
        record.antennaDbm = {-55.0, -58.0};
        analysis.Add(record);
    }
    const Report report = analysis.Finish();
    // Golden and engineering checks count as records, hence 8, but not as the line's checks, hence
    // 6 over the four units A to D.
    EXPECT_EQ(report.records, 8);
    EXPECT_EQ(report.line.checks, 6);
    EXPECT_EQ(report.line.units, 4);
    // Only A passed at its first check. By the last check A, B and D have passed, which makes 3.
    // The failures and invalids count checks and not units, so B's first failure still counts
    // beside C's.
    EXPECT_EQ(report.line.firstPass, 1);
    EXPECT_EQ(report.line.finalPass, 3);
    EXPECT_EQ(report.line.fail, 2);
    EXPECT_EQ(report.line.invalid, 1);
    ASSERT_EQ(report.lines.size(), 1u);
    EXPECT_EQ(report.lines[0].line, "line-1");
    EXPECT_EQ(report.lines[0].counts.units, 4);
    ASSERT_EQ(report.antennas.size(), 2u);
    // Six production checks less D's invalid one. The failed checks of B and C are charted, since
    // their readings are still measurements.
    EXPECT_EQ(report.antennas[0].count, 5) << "the INVALID check is not charted";
    EXPECT_FALSE(report.antennas[0].judged) << "fewer records than the baseline";
}

TEST(ReportLine, ZeroSpreadAndShortSeriesGiveFiniteFigures)
{
    // A baseline of 5 leaves 35 of the 40 records to be judged. They all carry the same two
    // readings, so the measured spread is exactly zero.
    Analysis analysis(5);
    for (int i = 0; i < 40; ++i) {
        Record record;
        record.uuid = std::to_string(i);
        record.station = "st-1";
        record.fixture = "fx-A";
        record.serial = "SN" + std::to_string(i);
        // Without a limit there would be no capability figures at all, and the check that they are
        // finite would have nothing to look at.
        record.minDbm = -70;
        record.antennaDbm = {-55.0, -58.0};
        analysis.Add(record);
    }
    const Report report = analysis.Finish();
    ASSERT_EQ(report.antennas.size(), 2u);
    for (const SeriesReport &series : report.antennas) {
        EXPECT_EQ(series.controlSigma, SigmaFloorDb);
        ASSERT_TRUE(series.cpk && series.ppk);
        EXPECT_TRUE(std::isfinite(*series.cpk) && std::isfinite(*series.ppk));
        // Points lying exactly on the centre line must not signal, however long the series: they
        // are on neither side and form no trend.
        EXPECT_EQ(series.signals, 0) << Label(series.key);
    }
    EXPECT_TRUE(report.flags.empty());
}

TEST(ReportSeries, ChartPointsStayWithinTheirCapacity)
{
    ChartPoints points;
    // Adds far more points than the chart keeps, so that it has to thin them out while they are
    // still arriving.
    for (long i = 1; i <= 100000; ++i)
        points.Add({i, 0, false, 0, {}});
    EXPECT_LE(points.Points().size(), ChartPoints::Capacity);
    // Thinning may not go too far: at least half the capacity stays in use, the first point
    // survives, and the indexes remain strictly ascending, so no point is repeated or out of
    // order.
    EXPECT_GE(points.Points().size(), ChartPoints::Capacity / 2);
    EXPECT_EQ(points.Points().front().index, 1);
    for (std::size_t i = 1; i < points.Points().size(); ++i)
        ASSERT_LT(points.Points()[i - 1].index, points.Points()[i].index);
}

} // namespace
