// The station log's record: one per `check`, made once and never changed. Its columns stand once, in
// RecordColumns: the stores' SQL, `log show --json` and `log export --csv` all follow that table.
#ifndef QUENTAR_TOOLS_LOG_RECORD_H
#define QUENTAR_TOOLS_LOG_RECORD_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace station::log {

struct Record {
    std::string uuid;    // made by the station, the record's identity in every store
    std::string serial;  // the unit's serial number: required to log
    std::string part;    // the unit's part number
    std::string station; // default: the host name
    std::string line;
    std::string operatorId;
    std::string fixture;
    std::string cable;
    std::string purpose = "production"; // production, golden or engineering
    std::string startUtc;               // 2026-12-18T21:21:13.123Z
    std::string endUtc;
    std::optional<std::int64_t> utcOffsetMin; // the station's offset from UTC when the check started
    std::optional<std::int64_t> attempt; // numbered by the store: the n-th check of this serial at this station
    std::string programVersion;
    std::string libraryVersion; // QUENTAR.dll's file version (the library's version natively)
    std::optional<std::int64_t> adapterDeviceId;
    std::string adapterName;
    std::optional<std::int64_t> antenna0Dbm;
    std::optional<std::int64_t> antenna1Dbm;
    std::optional<std::int64_t> imbalanceDb;
    std::optional<std::int64_t> minDbm;
    std::optional<std::int64_t> maxDbm;
    std::optional<std::int64_t> maxImbalanceDb;
    std::optional<std::int64_t> plausibleMinDbm;
    std::optional<std::int64_t> plausibleMaxDbm;
    std::string limitsFile; // the limits file's name, when one judged the check
    std::string limitsSha256;
    std::string verdict; // pass, fail, invalid, no_adapter
    std::string reasons; // the reason codes, comma-separated in the verdict's order: "below_min,imbalance"

};

enum class ColumnType { Text, Integer };

// One column of the record: its name in every store and output, and where it lives in Record.
struct Column {
    const char *name;
    ColumnType type;
    std::string Record::*text;                   // ColumnType::Text, else null
    std::optional<std::int64_t> Record::*number; // ColumnType::Integer, else null
    bool required;                                // NOT NULL; an empty text is stored as NULL otherwise
};

extern const Column RecordColumns[];
extern const std::size_t RecordColumnCount;

std::string JoinReasons(const std::vector<std::string> &codes);
std::vector<std::string> SplitReasons(const std::string &joined);

// The longest text a field may hold, in bytes; longer values are refused before anything runs.
constexpr std::size_t MaxFieldBytes = 65536;

// Empty when every text field is UTF-8 and within MaxFieldBytes; else why not, naming the field.
std::string CheckFields(const Record &record);

} // namespace station::log

#endif
