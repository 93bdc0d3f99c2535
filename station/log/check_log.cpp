/*
 * Carries one check's record from the command line to the store. AddRecordOptions binds the
 * options to a RecordOptions; Begin copies them into record_, vets them and opens the logbook, so
 * that an unusable store stops the run early. Finish adds readings, limits and verdict to the same
 * record_ and hands it to the logbook, which reports through kept_ where it went. Json and Line
 * read both members, so they have meaning only after a Finish that returned 0 with a log open.
 */
#include "station/log/check_log.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "station/status.h"
#include "station/log/station_facts.h"

#include "station/exit_status.h"

namespace station::log {

namespace {


int Refused(const Status &status)
{
    std::fprintf(stderr, "quentar: check: %s\n", status.why.c_str());
    return status.exit;
}

} // namespace

void AddRecordOptions(cli::Command check, RecordOptions *options)
{
    const struct {
        const char *name;
        std::string RecordOptions::*field;
        const char *help;
    } texts[] = {
        {"--serial", &RecordOptions::serial, "the unit's serial number (required to log)"},
        {"--part", &RecordOptions::part, "the unit's part number"},
        {"--station", &RecordOptions::station, "the station's id (default: the host name)"},
        {"--line", &RecordOptions::line, "the production line"},
        {"--operator", &RecordOptions::operatorId, "who runs the check"},
        {"--fixture", &RecordOptions::fixture, "the fixture's id"},
        {"--cable", &RecordOptions::cable, "the RF cable's id"},
    };
    // The help calls --serial required, but Begin enforces it, as the need depends on whether a
    // log was named.
    for (const auto &text : texts)
        check.Text(text.name, &(options->*text.field), text.help).TypeName("TEXT");
    check.Text("--purpose", &options->purpose, "production (default), golden or engineering")
        .OneOf({"production", "golden", "engineering"});
    check.Text("--log", &options->log,
               "keep a record in TARGET: an SQLite file or a postgresql:// connection string "
               "(default: $QUENTAR_LOG; none: nothing is kept)")
        .TypeName("TARGET");
    check.Text("--outbox", &options->outbox,
               "where records wait while the server cannot be reached (default: beside the program)")
        .TypeName("FILE");
}

int CheckLog::Begin(const RecordOptions &options, const Library &library)
{
    const Target target = ResolveTarget(options.log, options.outbox);
    record_.serial = options.serial;
    record_.part = options.part;
    record_.station = options.station.empty() ? HostName() : options.station;
    record_.line = options.line;
    record_.operatorId = options.operatorId;
    record_.fixture = options.fixture;
    record_.cable = options.cable;
    record_.purpose = options.purpose;
    // Field values are vetted before the target is looked at, so a bad one ends the check with 64
    // even when no record is to be kept.
    if (const std::string why = CheckFields(record_); !why.empty())
        return Refused(Status{ExitUsage, why});
    // No log named: the logbook stays unopened, and Finish returns 0 at its Active() test.
    if (target.log.empty())
        return 0;
    if (options.serial.empty())
        return Refused(Status{ExitUsage, "a record needs the unit's --serial"});
    target_ = target.log;
    if (Status status = logbook_.Open(target); !status.ok())
        return Refused(status);
    // Identity and start time are taken after the store has opened, so a slow connection does not
    // count as part of the check.
    record_.uuid = NewUuid();
    record_.programVersion = QUENTAR_VERSION;
    record_.libraryVersion = library.version;
    record_.startUtc = NowUtc();
    record_.utcOffsetMin = UtcOffsetMinutes();
    return 0;
}

int CheckLog::Finish(const Reading &antenna0, const Reading &antenna1, const Verdict &verdict, const Limits &limits,
                     const std::optional<LimitsFile> &file)
{
    if (!logbook_.Active())
        return 0;
    record_.endUtc = NowUtc();
    // An unset limit stays empty in the record; a 0 in its place would read as a real limit of 0
    // dBm.
    const auto number = [](const std::optional<std::int32_t> &value) {
        return value ? std::optional<std::int64_t>(*value) : std::nullopt;
    };
    // With no adapter there is nothing to survey or read, so the adapter and antenna fields keep
    // their initial values.
    if (verdict.outcome != Outcome::NoAdapter) {
        const StatusReport adapter = SurveyAdapters();
        if (adapter.chosen) {
            record_.adapterDeviceId = adapter.devices[*adapter.chosen].deviceId;
            record_.adapterName = adapter.devices[*adapter.chosen].name;
        }
        record_.antenna0Dbm = antenna0.dbm;
        record_.antenna1Dbm = antenna1.dbm;
    }
    record_.imbalanceDb = verdict.imbalanceDb;
    record_.minDbm = number(limits.minDbm);
    record_.maxDbm = number(limits.maxDbm);
    record_.antenna0MinDbm = number(limits.antennas[0].minDbm);
    record_.antenna0MaxDbm = number(limits.antennas[0].maxDbm);
    record_.antenna1MinDbm = number(limits.antennas[1].minDbm);
    record_.antenna1MaxDbm = number(limits.antennas[1].maxDbm);
    record_.maxImbalanceDb = limits.maxImbalanceDb;
    record_.plausibleMinDbm = limits.plausibleMinDbm;
    record_.plausibleMaxDbm = limits.plausibleMaxDbm;
    if (file) {
        record_.limitsFile = file->path;
        record_.limitsSha256 = file->sha256;
    }
    record_.verdict = OutcomeName(verdict.outcome);
    std::vector<std::string> codes;
    for (const Reason &reason : verdict.reasons)
        codes.push_back(reason.code);
    record_.reasons = JoinReasons(codes);
    std::string note;
    if (Status status = logbook_.Keep(record_, &kept_, &note); !status.ok())
        return Refused(status);
    // A note is no failure: it goes to standard error and Finish still returns 0.
    if (!note.empty())
        std::fprintf(stderr, "quentar: check: %s\n", note.c_str());
    return 0;
}

nlohmann::ordered_json CheckLog::Json() const
{
    return nlohmann::ordered_json{{"uuid", record_.uuid}, {"kept", KeptName(kept_)}};
}

std::string CheckLog::Line() const
{
    // Every value of kept_ but Outbox reads as kept in the log, Nowhere included, so test Logged()
    // before using this text.
    return "record " + record_.uuid + (kept_ == Kept::Outbox ? ": queued in the outbox" : ": kept in the log");
}

} // namespace station::log
