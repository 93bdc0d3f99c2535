// What the station program shows, as functions of what it measured: the live chart of `monitor`,
// screen by screen, and the verdict of `check`.
#include <gtest/gtest.h>

#include "chart.h"
#include "verdict.h"

namespace {

using station::Reading;

Reading At(int antenna, std::int32_t dbm)
{
    return Reading{antenna, true, dbm};
}

Reading Missing(int antenna)
{
    return Reading{antenna, false, 0};
}

const std::string ScaleLine = std::string(11, ' ') + "-100" + std::string(9, ' ') + "-20 dBm";

TEST(StationChart, ScreensDrawnFromMeasurements)
{
    const struct {
        const char *name;
        std::vector<int> antennas;
        std::vector<std::vector<Reading>> measurements; // one second apart
        std::vector<std::string> screen;
    } rows[] = {
        {"one antenna, one value", {0}, {{At(0, -60)}},
         {"measurement 1 at 1.0 s (Ctrl-C stops)",
          "antenna 0 [##########..........]  -60 dBm    min  -60  max  -60  =", ScaleLine}},
        {"two antennas, off the scale and an adapter that came late", {0, 1},
         {{At(0, -30), Missing(1)}, {At(0, -110), At(1, -50)}},
         {"measurement 2 at 2.0 s (Ctrl-C stops)",
          "antenna 0 [....................] -110 dBm    min -110  max  -30  *_",
          "antenna 1 [#############.......]  -50 dBm    min  -50  max  -50   +", ScaleLine}},
        {"the adapter gone at the latest measurement", {1}, {{At(1, -60)}, {Missing(1)}},
         {"measurement 2 at 2.0 s (Ctrl-C stops)",
          "antenna 1 [....................] no adapter  min  -60  max  -60  = ", ScaleLine}},
        {"the sparkline keeps the latest fourteen", {0},
         {{At(0, -100)}, {At(0, -20)}, {At(0, -20)}, {At(0, -20)}, {At(0, -20)}, {At(0, -20)}, {At(0, -20)},
          {At(0, -20)}, {At(0, -20)}, {At(0, -20)}, {At(0, -20)}, {At(0, -20)}, {At(0, -20)}, {At(0, -20)},
          {At(0, -20)}},
         {"measurement 15 at 15.0 s (Ctrl-C stops)",
          "antenna 0 [####################]  -20 dBm    min -100  max  -20  " + std::string(14, '#'), ScaleLine}},
        // Wider values push the line on; it ends at the 79th column, so the redraw stays in place.
        {"values too wide for their fields", {1}, {{At(1, -1000000)}, {At(1, -20)}},
         {"measurement 2 at 2.0 s (Ctrl-C stops)",
          "antenna 1 [####################]  -20 dBm    min -1000000  max  -20  _#",
          ScaleLine}},
        {"values too wide for the line", {1}, {{At(1, INT32_MIN + 1)}, {At(1, INT32_MAX)}},
         {"measurement 2 at 2.0 s (Ctrl-C stops)",
          "antenna 1 [####################] 2147483647 dBm    min -2147483647  max 2147483",
          ScaleLine}},
    };
    for (const auto &row : rows) {
        station::ChartState chart = station::NewChart(row.antennas);
        double elapsed = 0;
        for (const auto &readings : row.measurements)
            station::AddReadings(&chart, readings, elapsed += 1.0);
        EXPECT_EQ(station::RenderChart(chart), row.screen) << row.name;
    }
}

TEST(StationChart, RedrawsInPlace)
{
    EXPECT_EQ(station::Redraw({"a", "b"}, 0), "\ra\x1b[K\n\rb\x1b[K\n") << "first drawing";
    EXPECT_EQ(station::Redraw({"a", "b"}, 2), "\x1b[2A\ra\x1b[K\n\rb\x1b[K\n") << "over the last drawing";
}

TEST(StationVerdict, EveryReasonForFail)
{
    const std::int32_t min = -70;
    const struct {
        const char *name;
        Reading antenna0, antenna1;
        std::optional<std::int64_t> maxImbalance;
        bool pass;
        std::optional<std::int64_t> imbalance;
        std::vector<std::string> texts;
    } rows[] = {
        {"both at the minimum", At(0, -70), At(1, -70), 0, true, 0, {}},
        {"one dB below", At(0, -71), At(1, -60), std::nullopt, false, 11, {"antenna 0: -71 dBm is 1 dB below -70 dBm"}},
        {"imbalance at the limit", At(0, -50), At(1, -60), 10, true, 10, {}},
        {"imbalance over the limit", At(0, -60), At(1, -49), 10, false, 11, {"antennas differ by 11 dB, over 10 dB"}},
        {"every reason", At(0, -80), At(1, -95), 5, false, 15,
         {"antenna 0: -80 dBm is 10 dB below -70 dBm", "antenna 1: -95 dBm is 25 dB below -70 dBm",
          "antennas differ by 15 dB, over 5 dB"}},
        {"values at the ends of the range", At(0, INT32_MIN + 1), At(1, INT32_MAX), 0, false, 4294967294,
         {"antenna 0: -2147483647 dBm is 2147483577 dB below -70 dBm", "antennas differ by 4294967294 dB, over 0 dB"}},
        {"no adapter", Missing(0), Missing(1), 10, false, std::nullopt, {"no supported adapter"}},
    };
    for (const auto &row : rows) {
        const station::Verdict verdict = station::Judge(row.antenna0, row.antenna1, min, row.maxImbalance);
        std::vector<std::string> texts;
        for (const auto &reason : verdict.reasons)
            texts.push_back(reason.text);
        EXPECT_EQ(verdict.pass, row.pass) << row.name;
        EXPECT_EQ(verdict.imbalanceDb, row.imbalance) << row.name;
        EXPECT_EQ(texts, row.texts) << row.name;
    }
}

} // namespace
