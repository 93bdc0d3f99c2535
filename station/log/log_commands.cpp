/*
 * Reads station records back as text, JSON or CSV, and sends queued ones to a server.
 * AddLogCommands walks the LogCommands table, registers each subcommand's options and, once one is
 * chosen, stores its function in LogArguments::run, which RunLog calls. show and export share
 * RunRead, which resolves the target, opens it through OpenForReading and reads the records before
 * it prints any. sync opens the server itself, since it writes. Their failures end in Refused,
 * which prints one line on standard error and returns the exit status.
 */
#include "station/log/log_commands.h"

#include <cstdio>
#include <memory>
#include <regex>

#include <nlohmann/json.hpp>

#include "station/log/logbook.h"
#include "station/log/outbox.h"
#include "station/log/postgresql_store.h"
#include "station/log/sqlite_store.h"

#include "station/exit_status.h"

namespace station::log {

namespace {

using Json = nlohmann::ordered_json;


int Refused(const char *command, const Status &status)
{
    std::fprintf(stderr, "quentar: log %s: %s\n", command, status.why.c_str());
    return status.exit;
}

void Write(const std::string &text)
{
    std::fputs(text.c_str(), stdout);
}

} // namespace

// Callers must look at the status before the store: the SQLite branch hands over whatever pointer
// it got, even after a failed open.
Status OpenForReading(const std::string &target, std::unique_ptr<Store> *store)
{
    if (target.empty())
        return Status{ExitUsage, "name the log with --log TARGET or QUENTAR_LOG"};
    if (!IsPostgresqlTarget(target)) {
        std::unique_ptr<SqliteStore> file;
        Status status = OpenSqliteStore(target, Access::Read, &file);
        *store = std::move(file);
        return status;
    }
    Status status;
    // With false a read does not migrate: a server whose schema is older is refused with 69
    // instead of being changed. The Reach result is not needed, since status carries the outcome.
    OpenPostgresqlStore(target, false, store, &status);
    return status;
}

namespace {

Json RecordJson(const Record &record)
{
    Json object{{"command", "log show"}};
    for (std::size_t i = 0; i < RecordColumnCount; ++i) {
        const Column &column = RecordColumns[i];
        // Reasons are held as one joined text and become an array here; tested first, because the
        // next branch would show them as plain text.
        if (column.text == &Record::reasons) {
            object[column.name] = SplitReasons(record.reasons);
        } else if (column.type == ColumnType::Text) {
            const std::string &text = record.*column.text;
            // Empty text means not given, so an optional column shows null; a required one keeps
            // its empty string.
            object[column.name] = text.empty() && !column.required ? Json(nullptr) : Json(text);
        } else {
            const std::optional<std::int64_t> &number = record.*column.number;
            object[column.name] = number ? Json(*number) : Json(nullptr);
        }
    }
    return object;
}

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// a,"b" becomes "a,""b""".
std::string CsvField(const std::string &text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// A null record gives the header row. Names and values come from the same loop over RecordColumns,
// so the two cannot get out of step.
std::string CsvRow(const Record *record)
{
    std::string row;
    for (std::size_t i = 0; i < RecordColumnCount; ++i) {
        const Column &column = RecordColumns[i];
        std::string field = column.name;
        if (record != nullptr) {
            if (column.type == ColumnType::Text) {
                field = record->*column.text;
            } else {
                const std::optional<std::int64_t> &number = record->*column.number;
                field = number ? std::to_string(*number) : std::string();
            }
        }
        row += (i == 0 ? "" : ",") + CsvField(field);
    }
    return row + "\r\n";
}

// People's view: one line per record, the unit, where and when, the values and the verdict.
std::string PeopleLine(const Record &record)
{
    const auto dbm = [](const std::optional<std::int64_t> &value) {
        return value ? std::to_string(*value) + " dBm" : std::string("-");
    };
    std::string line = record.startUtc + "  " + record.serial + "  " + record.station + "  attempt " +
                       (record.attempt ? std::to_string(*record.attempt) : std::string("?")) + "  " + record.verdict;
    line += "  antenna 0: " + dbm(record.antenna0Dbm) + "  antenna 1: " + dbm(record.antenna1Dbm);
    if (!record.reasons.empty())
        line += "  (" + record.reasons + ")";
    return line + "\n";
}

int RunRead(const char *command, bool json, const LogArguments &arguments, bool csv)
{
    const Target target = ResolveTarget(arguments.log, arguments.outbox);
    std::unique_ptr<Store> store;
    if (Status status = OpenForReading(target.log, &store); !status.ok())
        return Refused(command, status);
    // All records are in memory before the first is written, so a failed read leaves standard
    // output empty.
    std::vector<Record> records;
    if (Status status = store->Read(arguments.filter, &records); !status.ok())
        return Refused(command, status);
    if (csv)
        Write(CsvRow(nullptr));
    // Invalid UTF-8 in a record is replaced in the JSON, where dump's default would throw and cut
    // the listing short.
    for (const Record &record : records) {
        if (csv)
            Write(CsvRow(&record));
        else if (json)
            Write(RecordJson(record).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
        else
            Write(PeopleLine(record));
    }
    std::fflush(stdout);
    return ExitSuccess;
}

int RunShow(bool json, const LogArguments &arguments)
{
    return RunRead("show", json, arguments, false);
}

int RunExport(bool, const LogArguments &arguments)
{
    return RunRead("export", false, arguments, true);
}

int RunSync(bool json, const LogArguments &arguments)
{
    const Target target = ResolveTarget(arguments.log, arguments.outbox);
    // An SQLite file or an empty target ends here with 64, before the outbox is touched.
    if (!IsPostgresqlTarget(target.log))
        return Refused("sync", Status{ExitUsage, "the outbox is sent to a server: name it with --log "
                                                 "postgresql://... or QUENTAR_LOG"});
    std::unique_ptr<Store> server;
    Status status;
    // Passing true lets sync bring an older server schema up to date before it sends.
    if (OpenPostgresqlStore(target.log, true, &server, &status) != Reach::Connected)
        return Refused("sync", status);
    std::size_t sent = 0, left = 0;
    status = Flush(target.outbox, server.get(), &sent, &left);
    // The counts are printed before the status is tested, so a run that stops after 3 of 5 records
    // can still say so and then return the failure's exit status.
    if (json)
        Write(Json{{"command", "log sync"}, {"sent", sent}, {"queued", left}}.dump() + "\n");
    else
        Write("sent " + std::to_string(sent) + " queued records, " + std::to_string(left) + " still queued\n");
    std::fflush(stdout);
    if (!status.ok())
        return Refused("sync", status);
    return ExitSuccess;
}

} // namespace

cli::Rule UtcMoment(const std::string &description)
{
    // An empty result means accepted. Hours need minutes and Z needs a time: 2026-12-18 and
    // 2026-12-18T21:05 pass, 2026-12-18T21 and 2026-12-18Z do not.
    return {[](std::string &value) {
                static const std::regex moment(
                    "[0-9]{4}-[0-9]{2}-[0-9]{2}(T[0-9]{2}:[0-9]{2}(:[0-9]{2}(\\.[0-9]{1,3})?)?Z?)?");
                return std::regex_match(value, moment)
                           ? std::string()
                           : "expected a UTC time such as 2026-12-18 or 2026-12-18T21:05:00Z";
            },
            description, ""};
}

namespace {

void FilterOptions(cli::Command command, LogArguments *arguments)
{
    // The field pointer is captured by value because the callback runs during parsing, after this
    // helper has returned. An option not given leaves its filter unset, which differs from one
    // given as empty text.
    const auto text = [&command](const char *name, std::optional<std::string> *field, const char *help) {
        return command.OnText(name, [field](const std::string &value) { *field = value; }, help).TypeName("TEXT");
    };
    text("--serial", &arguments->filter.serial, "only the records of this unit");
    text("--station", &arguments->filter.station, "only the records of this station");
    const cli::Rule moment = UtcMoment("UTC");
    text("--since", &arguments->filter.since, "only records started at or after this UTC time").Check(moment).TypeName("UTC");
    text("--until", &arguments->filter.until, "only records started before this UTC time").Check(moment).TypeName("UTC");
    text("--verdict", &arguments->filter.verdict, "only records of this verdict")
        .OneOf({"pass", "fail", "invalid", "no_adapter"});
}

void TargetOption(cli::Command command, LogArguments *arguments)
{
    command.Text("--log", &arguments->log, "the log: an SQLite file or a postgresql:// connection string "
                                           "(default: $QUENTAR_LOG)")
        .TypeName("TARGET");
}

void ShowOptions(cli::Command command, LogArguments *arguments)
{
    TargetOption(command, arguments);
    FilterOptions(command, arguments);
}

void ExportOptions(cli::Command command, LogArguments *arguments)
{
    ShowOptions(command, arguments);
    command.Flag("--csv", &arguments->csv, "as CSV (RFC 4180), a header row first").Required();
}

void SyncOptions(cli::Command command, LogArguments *arguments)
{
    TargetOption(command, arguments);
    command.Text("--outbox", &arguments->outbox, "the outbox (default: beside the program)").TypeName("FILE");
}

// A new subcommand needs one row here; options is called at registration, run after parsing.
const struct {
    const char *name;
    const char *summary;
    void (*options)(cli::Command command, LogArguments *arguments);
    int (*run)(bool json, const LogArguments &arguments);
} LogCommands[] = {
    {"show", "the records, oldest first (--json: one JSON object per record)", ShowOptions, RunShow},
    {"export", "the records as CSV", ExportOptions, RunExport},
    {"sync", "send the records queued in the outbox to the server, oldest first", SyncOptions, RunSync},
};

} // namespace

void AddLogCommands(cli::Command log, LogArguments *arguments)
{
    // Without a subcommand, run would stay null, and RunLog calls it untested.
    log.RequireSub();
    for (const auto &command : LogCommands) {
        cli::Command sub = log.Sub(command.name, command.summary);
        command.options(sub, arguments);
        // command refers to an element of the static table, so the reference still holds when this
        // runs after the loop.
        sub.OnChosen([arguments, &command] {
            arguments->run = command.run;
            return std::string();
        });
    }
}

int RunLog(bool json, const LogArguments &arguments)
{
    return arguments.run(json, arguments);
}

} // namespace station::log
