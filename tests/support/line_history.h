// A line's history made in memory: stations x fixtures x units, each unit with its own level on
// each antenna (unit-to-unit sigma about 1.5 dB), read in whole dBm, with a worn cable or a
// line-wide shift where a case asks for one. The same line the generator script writes through
// `quentar check --log`, for tests of the engine that need no processes.
#ifndef QUENTAR_TESTS_REPORT_LINE_HISTORY_H
#define QUENTAR_TESTS_REPORT_LINE_HISTORY_H

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "station/report/record.h"

namespace station::report::fixtures {

struct LineShape {
    int stations = 5;
    int fixtures = 2;
    int units = 400; // per fixture
    double unitSigmaDb = 1.5;
    double minDbm = -65;
    double maxImbalanceDb = 12;
    // A worn cable: this station's fixture's antenna loses `lossPerUnitDb` per unit from `onset`.
    int wornStation = -1;
    int wornFixture = 0;
    int wornAntenna = 1;
    // Every station at once: the same loss on both antennas of every fixture from `onset`.
    bool lineWide = false;
    int onset = 200;
    double lossPerUnitDb = 0.05;
    int goldenEvery = 50;
    unsigned seed = 1;
};

inline std::string StationName(int station)
{
    return "st-" + std::to_string(station + 1);
}

inline std::string FixtureName(int fixture)
{
    return std::string("fx-") + static_cast<char>('A' + fixture);
}

// Time of the n-th check of the line, ISO 8601 UTC with milliseconds, one every 7.5 s.
inline std::string CheckTime(long n)
{
    const long ms = n * 7500;
    const long seconds = ms / 1000;
    char text[40];
    std::snprintf(text, sizeof text, "2026-12-%02ldT%02ld:%02ld:%02ld.%03ldZ", 1 + seconds / 86400, (seconds / 3600) % 24,
                  (seconds / 60) % 60, seconds % 60, ms % 1000);
    return text;
}

inline std::vector<Record> MakeLine(const LineShape &shape)
{
    std::mt19937 random(shape.seed);
    std::normal_distribution<double> unitLevel(0, shape.unitSigmaDb);
    std::normal_distribution<double> jitter(0, 0.5);
    const double nominal[2] = {-55, -58};
    std::vector<Record> records;
    long n = 0;
    for (int unit = 0; unit < shape.units; ++unit) {
        for (int station = 0; station < shape.stations; ++station) {
            for (int fixture = 0; fixture < shape.fixtures; ++fixture) {
                const bool golden = shape.goldenEvery > 0 && unit > 0 && unit % shape.goldenEvery == 0;
                for (int pass = golden ? 0 : 1; pass < 2; ++pass) {
                    Record record;
                    record.uuid = "00000000-0000-4000-8000-" + std::to_string(100000000000L + n);
                    record.time = CheckTime(n++);
                    record.station = StationName(station);
                    record.line = "line-1";
                    record.fixture = FixtureName(fixture);
                    record.cable = record.fixture + "-cable-1";
                    record.purpose = pass == 0 ? Purpose::Golden : Purpose::Production;
                    record.serial = pass == 0 ? "GOLDEN-" + record.station + record.fixture
                                              : "SN" + std::to_string(unit) + "-" + std::to_string(station) +
                                                    std::to_string(fixture);
                    record.minDbm = shape.minDbm;
                    record.maxImbalanceDb = shape.maxImbalanceDb;
                    const double loss = unit >= shape.onset ? shape.lossPerUnitDb * (unit - shape.onset) : 0;
                    for (int antenna = 0; antenna < 2; ++antenna) {
                        double level = nominal[antenna] + (pass == 0 ? 0 : unitLevel(random)) + jitter(random);
                        if ((station == shape.wornStation && fixture == shape.wornFixture &&
                             antenna == shape.wornAntenna) ||
                            (shape.lineWide && pass == 1))
                            level -= loss;
                        record.antennaDbm[antenna] = std::round(level);
                    }
                    record.imbalanceDb = std::fabs(*record.antennaDbm[0] - *record.antennaDbm[1]);
                    const bool low = *record.antennaDbm[0] < shape.minDbm || *record.antennaDbm[1] < shape.minDbm;
                    record.verdict = low || *record.imbalanceDb > shape.maxImbalanceDb ? Verdict::Fail : Verdict::Pass;
                    records.push_back(record);
                }
            }
        }
    }
    return records;
}

} // namespace station::report::fixtures

#endif
