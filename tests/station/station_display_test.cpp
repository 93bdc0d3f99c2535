// What the station program shows, as functions of what it measured: the live chart of `monitor`,
// screen by screen, the verdict of `check` and the digest that names a limits file.
#include <gtest/gtest.h>

#include "chart.h"
#include "sha256.h"
#include "verdict.h"

namespace {

using station::Reading;

// The true marks a level that was really measured. Missing passes false with a filler 0, because a
// level alone cannot say that the adapter was absent.
Reading At(int antenna, std::int32_t dbm)
{
    return Reading{antenna, true, dbm};
}

// RenderChart shows such a reading as "no adapter" and a blank in the sparkline, and it leaves min
// and max as they were. Judge turns a pair of them into Outcome::NoAdapter.
Reading Missing(int antenna)
{
    return Reading{antenna, false, 0};
}

// The 11 spaces match the width of "antenna 0 [", so -100 starts under the bar's first cell. The
// rest is 4 + 9 + 7 = 20 characters, the width of the bar, so the label ends under its last cell.
const std::string ScaleLine = std::string(11, ' ') + "-100" + std::string(9, ' ') + "-20 dBm";

// The bar has 20 cells for -100 to -20 dBm, 4 dB to a cell: -60 fills (100 - 60) / 4 = 10, and -50
// gives 12.5, drawn as 13. Levels off the scale are held at its ends, so -110 draws an empty bar,
// while the number beside it stays exact.
TEST(StationChart, ScreensDrawnFromMeasurements)
{
    const struct {
        const char *name;
        std::vector<int> antennas;
        // The outer list is in time order, and each inner list holds one reading per antenna of
        // the row. The sparkline follows the same order, oldest at the left: -30 and then -110
        // give "*_".
        std::vector<std::vector<Reading>> measurements; // one second apart
        // One string per antenna and the scale line last, after the heading. Min and max cover the
        // whole run, not just the sparkline: after fifteen measurements the first, -100, has left
        // the fourteen marks but is still the minimum.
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
        // The sum is made before the call, so the first measurement is stamped 1.0 s and the
        // fifteenth 15.0 s, as the headings expect.
        for (const auto &readings : row.measurements)
            station::AddReadings(&chart, readings, elapsed += 1.0);
        // Compares the whole screen, so a missing line, an extra one or a lost trailing blank
        // fails too.
        EXPECT_EQ(station::RenderChart(chart), row.screen) << row.name;
    }
}

TEST(StationChart, RedrawsInPlace)
{
    // The second argument is the number of lines drawn last time. With 0 there is nothing to climb
    // over, so no cursor movement is sent. Each line is followed by an erase to the end of the
    // row, without which a shorter text would leave the tail of a longer one standing.
    EXPECT_EQ(station::Redraw({"a", "b"}, 0), "\ra\x1b[K\n\rb\x1b[K\n") << "first drawing";
    // The cursor rests below the last line after a drawing, so two lines up brings it back to the
    // first. A line that wrapped on the terminal would take two rows and make this count too
    // small.
    EXPECT_EQ(station::Redraw({"a", "b"}, 2), "\x1b[2A\ra\x1b[K\n\rb\x1b[K\n") << "over the last drawing";
}

// A sound driver of the device: every request accepted and answered in full.
station::ProbeReport Sound(quentar::Procedure procedure)
{
    station::ProbeReport probe;
    // The first field stays 0x002A whatever the procedure, so rows named after other adapters
    // differ from the rest by their procedure. A report without this assignment, as in the table's
    // last row, means that the probe found no adapter.
    probe.adapter = station::ProbedAdapter{0x002A, procedure};
    return probe;
}

// Adds a single request to a sound report, so a row's verdict can be traced to that request alone.
station::ProbeReport WithRequest(quentar::Procedure procedure, bool selection, bool accepted, std::uint32_t bytes)
{
    station::ProbeReport probe = Sound(procedure);
    station::ProbeRequest request;
    request.selection = selection;
    request.oid = selection ? 0xFF500005 : 0xFF100018;
    request.accepted = accepted;
    request.bytes = bytes;
    // A selection is judged by its acceptance and expects no bytes back. The signal query must
    // return 56, so an accepted answer of 8 bytes still makes the check invalid.
    request.expectedBytes = selection ? 0 : 56;
    probe.requests.push_back(request);
    return probe;
}

// An empty optional switches that test off, which differs from 0: a maximum imbalance of 0 is a
// real limit that equal antennas meet. The minimum is -70 throughout, and the plausible window
// keeps its defaults, -100 to -10 dBm in the expected texts.
station::Limits MinAnd(std::optional<std::int32_t> max, std::optional<std::int64_t> maxImbalance)
{
    station::Limits limits;
    limits.minDbm = -70;
    limits.maxDbm = max;
    limits.maxImbalanceDb = maxImbalance;
    return limits;
}

// Limits are inclusive: -70 passes a minimum of -70, and a difference of 10 passes a limit of 10.
// Reasons for Invalid displace those for Fail: with -6 and -50 dBm the 44 dB difference breaks the
// limit of 10, yet the failed-query value is the one reason given.
TEST(StationVerdict, EveryReason)
{
    using quentar::Procedure;
    using station::Outcome;
    station::Limits ownLimits = MinAnd(std::nullopt, std::nullopt);
    // An antenna's own minimum replaces the common one for that antenna alone: -85 passes on
    // antenna 1, while -80 on antenna 0 is still held to -70.
    ownLimits.antennas[1].minDbm = -90;
    station::Limits narrowWindow = MinAnd(std::nullopt, std::nullopt);
    // Moves the lower end of the window above the minimum of -70, so -61 satisfies the minimum and
    // is still Invalid. The upper end stays at -10.
    narrowWindow.plausibleMinDbm = -60;
    const struct {
        const char *name;
        // The procedure decides which level stands for failed queries: -96 is Invalid with
        // BothChains, but an ordinary level below the minimum with ByAntennaOid.
        station::ProbeReport probe;
        Reading antenna0, antenna1;
        station::Limits limits;
        Outcome outcome;
        // The absolute difference, given for Invalid outcomes as well and empty when there is no
        // adapter. It needs 64 bits: 2147483647 - (-2147483647) = 4294967294 does not fit in an
        // int32.
        std::optional<std::int64_t> imbalance;
        // In the order Judge gives them: antenna 0, antenna 1, then the difference between the
        // two.
        std::vector<std::string> texts;
    } rows[] = {
        {"both at the minimum", Sound(Procedure::BothChains), At(0, -70), At(1, -70), MinAnd(std::nullopt, 0),
         Outcome::Pass, 0, {}},
        {"one dB below", Sound(Procedure::BothChains), At(0, -71), At(1, -60), MinAnd(std::nullopt, std::nullopt),
         Outcome::Fail, 11, {"antenna 0: -71 dBm is 1 dB below -70 dBm"}},
        {"imbalance at the limit", Sound(Procedure::BothChains), At(0, -50), At(1, -60), MinAnd(std::nullopt, 10),
         Outcome::Pass, 10, {}},
        {"imbalance over the limit", Sound(Procedure::BothChains), At(0, -60), At(1, -49), MinAnd(std::nullopt, 10),
         Outcome::Fail, 11, {"antennas differ by 11 dB, over 10 dB"}},
        {"above the maximum", Sound(Procedure::BothChains), At(0, -30), At(1, -40), MinAnd(-35, std::nullopt),
         Outcome::Fail, 10, {"antenna 0: -30 dBm is 5 dB above -35 dBm"}},
        {"at the maximum", Sound(Procedure::BothChains), At(0, -35), At(1, -40), MinAnd(-35, std::nullopt),
         Outcome::Pass, 5, {}},
        {"every reason for FAIL", Sound(Procedure::BothChains), At(0, -80), At(1, -95), MinAnd(std::nullopt, 5),
         Outcome::Fail, 15,
         {"antenna 0: -80 dBm is 10 dB below -70 dBm", "antenna 1: -95 dBm is 25 dB below -70 dBm",
          "antennas differ by 15 dB, over 5 dB"}},
        {"an antenna's own minimum", Sound(Procedure::BothChains), At(0, -80), At(1, -85), ownLimits, Outcome::Fail, 5,
         {"antenna 0: -80 dBm is 10 dB below -70 dBm"}},
        {"0x001C: the value of every query failing", Sound(Procedure::ByAntennaOid), At(0, -6), At(1, -50),
         MinAnd(std::nullopt, 10), Outcome::Invalid, 44,
         {"antenna 0: -6 dBm is the value the library gives when every driver query fails"}},
        {"0x002A: the value of every query failing", Sound(Procedure::BothChains), At(0, -96), At(1, -96),
         MinAnd(std::nullopt, 10), Outcome::Invalid, 0,
         {"antenna 0: -96 dBm is the value the library gives when every driver query fails",
          "antenna 1: -96 dBm is the value the library gives when every driver query fails"}},
        {"0x002B: the value of every query failing", Sound(Procedure::Chain0AfterSelection), At(0, -60), At(1, -96),
         MinAnd(std::nullopt, std::nullopt), Outcome::Invalid, 36,
         {"antenna 1: -96 dBm is the value the library gives when every driver query fails"}},
        {"0x001C: -96 is a level like another", Sound(Procedure::ByAntennaOid), At(0, -96), At(1, -96),
         MinAnd(std::nullopt, std::nullopt), Outcome::Fail, 0,
         {"antenna 0: -96 dBm is 26 dB below -70 dBm", "antenna 1: -96 dBm is 26 dB below -70 dBm"}},
        {"values at the ends of the range", Sound(Procedure::BothChains), At(0, INT32_MIN + 1), At(1, INT32_MAX),
         MinAnd(std::nullopt, 0), Outcome::Invalid, 4294967294,
         {"antenna 0: -2147483647 dBm is outside the plausible window -100 to -10 dBm",
          "antenna 1: 2147483647 dBm is outside the plausible window -100 to -10 dBm"}},
        {"at the plausible window's ends", Sound(Procedure::BothChains), At(0, -100), At(1, -10),
         MinAnd(std::nullopt, std::nullopt), Outcome::Fail, 90, {"antenna 0: -100 dBm is 30 dB below -70 dBm"}},
        {"a window of its own", Sound(Procedure::BothChains), At(0, -61), At(1, -50), narrowWindow, Outcome::Invalid, 11,
         {"antenna 0: -61 dBm is outside the plausible window -60 to -10 dBm"}},
        {"the selection refused", WithRequest(Procedure::Chain0AfterSelection, true, false, 0), At(0, -60), At(1, -60),
         MinAnd(std::nullopt, std::nullopt), Outcome::Invalid, 0,
         {"the driver refuses the antenna selection: both antennas would read the same one"}},
        {"the signal query failing, a count reported or not", WithRequest(Procedure::BothChains, false, false, 0),
         At(0, -60), At(1, -60), MinAnd(std::nullopt, std::nullopt), Outcome::Invalid, 0,
         {"the driver fails the signal query (OID 0xFF100018): the library would give -96 dBm"}},
        {"a short answer", WithRequest(Procedure::BothChains, false, true, 8), At(0, -60), At(1, -60),
         MinAnd(std::nullopt, std::nullopt), Outcome::Invalid, 0,
         {"the driver answers the signal query (OID 0xFF100018) with 8 bytes, expected 56"}},
        {"no adapter", Sound(Procedure::BothChains), Missing(0), Missing(1), MinAnd(std::nullopt, 10),
         Outcome::NoAdapter, std::nullopt, {"no supported adapter"}},
        {"no adapter at the probe", station::ProbeReport{}, At(0, -60), At(1, -60), MinAnd(std::nullopt, 10),
         Outcome::NoAdapter, std::nullopt, {"no supported adapter"}},
    };
    for (const auto &row : rows) {
        const station::Verdict verdict = station::Judge(row.probe, row.antenna0, row.antenna1, row.limits);
        std::vector<std::string> texts;
        for (const auto &reason : verdict.reasons)
            texts.push_back(reason.text);
        // Compared by name so that a failure prints a word. The std::string makes this a
        // comparison of text, not of pointers.
        EXPECT_EQ(station::OutcomeName(verdict.outcome), std::string(station::OutcomeName(row.outcome))) << row.name;
        EXPECT_EQ(verdict.imbalanceDb, row.imbalance) << row.name;
        EXPECT_EQ(texts, row.texts) << row.name;
    }
}

// The known answers of FIPS 180-2's examples, and of nothing at all.
TEST(StationLimitsDigest, Sha256OfKnownTexts)
{
    // The lengths matter: SHA-256 works on 64-byte blocks and appends at least 9 bytes of padding.
    // The 56-byte text no longer fits in one block with it, and 1000000 is exactly 15625 blocks,
    // so the padding there fills a block of its own.
    const struct {
        std::string text;
        const char *digest;
    } rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The message gives the size, since the text itself may be a million characters long.
    for (const auto &row : rows)
        EXPECT_EQ(station::Sha256Hex(row.text), row.digest) << "a text of " << row.text.size() << " bytes";
}

} // namespace
