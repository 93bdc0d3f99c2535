// One check as the report reads it from the station log: only the fields the statistics and the
// page need. The source (SQLite, PostgreSQL, a test) fills it; the engine never sees the store.
#ifndef QUENTAR_TOOLS_REPORT_RECORD_H
#define QUENTAR_TOOLS_REPORT_RECORD_H

#include <array>
#include <optional>
#include <string>

namespace station::report {

enum class Verdict { Pass, Fail, Invalid };
enum class Purpose { Production, Golden, Engineering };

constexpr int AntennaCount = 2;

struct Record {
    std::string uuid;
    std::string time; // ISO 8601 UTC with milliseconds: sorts as text
    std::string station;
    std::string line;
    std::string fixture;
    std::string cable;
    std::string serial;
    Purpose purpose = Purpose::Production;
    std::array<std::optional<double>, AntennaCount> antennaDbm;
    std::optional<double> imbalanceDb;
    std::optional<double> minDbm;
    std::optional<double> maxDbm;
    std::optional<double> maxImbalanceDb;
    Verdict verdict = Verdict::Pass;
};

} // namespace station::report

#endif
