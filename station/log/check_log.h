// The record of one `check`: its options, the store opened before measuring, and the record made from
// what was measured and judged, committed before the verdict is shown.
#ifndef QUENTAR_TOOLS_LOG_CHECK_LOG_H
#define QUENTAR_TOOLS_LOG_CHECK_LOG_H

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "station/seam.h"
#include "station/limits_file.h"
#include "station/log/logbook.h"
#include "station/measure.h"
#include "station/log/record.h"
#include "station/verdict.h"
#include "station/command_line.h"

namespace station::log {

// What `check` is told about the unit, the station and the store.
struct RecordOptions {
    std::string serial, part, station, line, operatorId, fixture, cable;
    std::string purpose = "production";
    std::string log;    // --log TARGET
    std::string outbox; // --outbox FILE
};

void AddRecordOptions(cli::Command check, RecordOptions *options);

class CheckLog {
public:
    // Before measuring: refuses bad field values (64) and a store that cannot be used (66, 69, 73),
    // with one line on standard error. 0 when the check may run.
    int Begin(const RecordOptions &options, const Library &library);
    // After judging: the record committed (or queued). 0, or the exit status after one line on
    // standard error; then the verdict must not be shown.
    int Finish(const Reading &antenna0, const Reading &antenna1, const Verdict &verdict, const Limits &limits,
               const std::optional<LimitsFile> &file);

    bool Logged() const { return kept_ != Kept::Nowhere; }
    // {"uuid": ..., "kept": "file"|"server"|"outbox"}
    nlohmann::ordered_json Json() const;
    // "record 1b4e...: in station.db"
    std::string Line() const;

private:
    Logbook logbook_;
    Record record_;
    Kept kept_ = Kept::Nowhere;
    std::string target_;
};

} // namespace station::log

#endif
