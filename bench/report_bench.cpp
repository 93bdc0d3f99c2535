// The line report over a big log: 100,000 checks read from an SQLite file (and from a line's server,
// when QUENTAR_BENCH_LOG_SERVER names one), analysed, and rendered as the page and as JSON Lines.
// The log is filled once, directly in one transaction, before the timing.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "station/report/analysis.h"
#include "station/report/html_page.h"
#include "station/report/json_lines.h"
#include "tests/support/line_history.h"
#include "station/log/postgresql_store.h"
#include "station/log/sqlite_store.h"
#include "station/log/statements.h"
#include "station/report/log_source.h"

namespace {

using namespace station;

constexpr int UnitsPerFixture = 10000; // 5 stations x 2 fixtures: 100,000 production checks

// Turns a generated record into the form the log keeps. Start and end get the same time, and a
// purpose other than Golden or a verdict other than Pass falls to "production" or "fail".
log::Record ToStored(const report::Record &record)
{
    log::Record stored;
    stored.uuid = record.uuid;
    stored.serial = record.serial;
    stored.station = record.station;
    stored.line = record.line;
    stored.fixture = record.fixture;
    stored.cable = record.cable;
    stored.purpose = record.purpose == report::Purpose::Golden ? "golden" : "production";
    stored.startUtc = record.time;
    stored.endUtc = record.time;
    stored.utcOffsetMin = 0;
    stored.programVersion = "bench";
    // The cast drops the fraction towards zero, so -57.8 becomes -57. A missing value stays
    // missing and is inserted as NULL, not as 0.
    const auto whole = [](const std::optional<double> &v) {
        return v ? std::optional<std::int64_t>(static_cast<std::int64_t>(*v)) : std::nullopt;
    };
    stored.antenna0Dbm = whole(record.antennaDbm[0]);
    stored.antenna1Dbm = whole(record.antennaDbm[1]);
    stored.imbalanceDb = whole(record.imbalanceDb);
    stored.minDbm = whole(record.minDbm);
    stored.maxImbalanceDb = whole(record.maxImbalanceDb);
    stored.verdict = record.verdict == report::Verdict::Pass ? "pass" : "fail";
    return stored;
}

std::vector<log::Record> Line()
{
    report::fixtures::LineShape shape;
    shape.units = UnitsPerFixture;
    shape.wornStation = 2;
    shape.wornFixture = 1;
    // Works out as 10,000 - 200 = 9,800, and moves along when UnitsPerFixture changes.
    shape.onset = UnitsPerFixture - 200;
    std::vector<log::Record> stored;
    for (const report::Record &record : report::fixtures::MakeLine(shape))
        stored.push_back(ToStored(record));
    return stored;
}

struct SqliteCloser {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
// A statement must be finalized before its connection closes, or sqlite3_close refuses with
// SQLITE_BUSY. Owners of this type are therefore declared after the owner of the database.
struct StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
// libpq wants PQfinish even for a connection attempt that failed, so the owner takes the pointer
// before the status is looked at.
struct PgCloser {
    void operator()(PGconn *connection) const { PQfinish(connection); }
};
struct PgClearer {
    void operator()(PGresult *result) const { PQclear(result); }
};

// Starts from a new file at path. Nothing here creates the table, so the insert depends on the
// store having been opened for writing first. An early return closes the database with its
// transaction uncommitted, which rolls the rows back.
bool FillSqlite(const std::string &path, const std::vector<log::Record> &records)
{
    std::filesystem::remove(path);
    std::unique_ptr<log::SqliteStore> store;
    if (!log::OpenSqliteStore(path, log::Access::Write, &store).ok())
        return false;
    // The store lets go of the file before the plain connection below opens it.
    store.reset();
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open(path.c_str(), &raw);
    // Owned before opened is checked, because sqlite3_open usually hands out a handle on failure
    // too, and that must be closed as well.
    std::unique_ptr<sqlite3, SqliteCloser> db(raw);
    sqlite3_stmt *prepared = nullptr;
    // A single transaction spares a commit for each of the 100,000 rows.
    if (opened != SQLITE_OK || sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db.get(), log::InsertStatement().c_str(), -1, &prepared, nullptr) != SQLITE_OK)
        return false;
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> insert(prepared);
    for (const log::Record &record : records) {
        // A statement that has been stepped takes new bindings only after a reset; on the first
        // pass this changes nothing.
        sqlite3_reset(insert.get());
        const std::vector<log::Parameter> values = log::InsertParameters(record);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // SQLite treats $1 as a name and numbers parameters by first appearance in the text,
            // so the index is looked up: i = 0 asks for "$1".
            const int index = sqlite3_bind_parameter_index(insert.get(), ("$" + std::to_string(i + 1)).c_str());
            // Bindings outlive a reset, so a missing value needs an explicit NULL or the previous
            // record's text would be stored again.
            if (values[i])
                sqlite3_bind_text(insert.get(), index, values[i]->c_str(), static_cast<int>(values[i]->size()),
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(insert.get(), index);
        }
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            return false;
    }
    return sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Empties check_record on the target server before filling it, so the target must be a log whose
// contents may be lost. The truncation and the inserts share one transaction, and a failure before
// the commit leaves the old rows in place.
bool FillServer(const std::string &target, const std::vector<log::Record> &records)
{
    std::unique_ptr<log::Store> store;
    log::Status status;
    if (log::OpenPostgresqlStore(target, true, &store, &status) != log::Reach::Connected)
        return false;
    store.reset();
    std::unique_ptr<PGconn, PgCloser> connection(PQconnectdb(target.c_str()));
    if (PQstatus(connection.get()) != CONNECTION_OK)
        return false;
    // The result is cleared at once without a look at its status. If TRUNCATE fails, the
    // transaction is aborted and the first insert below reports it.
    std::unique_ptr<PGresult, PgClearer>(PQexec(connection.get(), "BEGIN; TRUNCATE check_record"));
    for (const log::Record &record : records) {
        const std::vector<log::Parameter> values = log::InsertParameters(record);
        std::vector<const char *> pointers;
        // A null pointer is how PQexecParams takes NULL. The other pointers lead into the strings
        // of values, which must stay unchanged until the call returns.
        for (const log::Parameter &value : values)
            pointers.push_back(value ? value->c_str() : nullptr);
        std::unique_ptr<PGresult, PgClearer> result(PQexecParams(connection.get(), log::InsertStatement().c_str(),
                                                                 static_cast<int>(pointers.size()), nullptr,
                                                                 pointers.data(), nullptr, nullptr, 0));
        // Checked for each row, since COMMIT on an aborted transaction rolls back and yet gives
        // PGRES_COMMAND_OK.
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            return false;
    }
    std::unique_ptr<PGresult, PgClearer> done(PQexec(connection.get(), "COMMIT"));
    return PQresultStatus(done.get()) == PGRES_COMMAND_OK;
}

// What `quentar report --json --out page.html` does, but the writing of the page.
void Report(benchmark::State &state, const std::string &target)
{
    // Each iteration begins with an empty analysis and reads the whole log again, so reading,
    // analysing and both renderings are all timed. Records go into the analysis one by one as they
    // are read, and Finish comes after the last.
    for (auto _ : state) {
        report::Analysis analysis;
        long records = 0;
        const log::Status status = report::ReadLog(target, {}, [&](const report::Record &record) {
            analysis.Add(record);
            ++records;
        });
        if (!status.ok()) {
            state.SkipWithError(status.why.c_str());
            return;
        }
        const report::Report result = analysis.Finish();
        const std::string page = report::Page(result, target);
        const std::string lines = report::JsonLines(result);
        // Keeps the compiler from dropping renderings that nothing else would use.
        benchmark::DoNotOptimize(page.data());
        benchmark::DoNotOptimize(lines.data());
        // Assigned, not added up, so the counters show the last iteration.
        state.counters["records"] = static_cast<double>(records);
        state.counters["flags"] = static_cast<double>(result.flags.size());
        state.counters["page_kB"] = static_cast<double>(page.size()) / 1024;
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Made once and put into both stores, so the two cases report on the same records.
    const std::vector<log::Record> records = Line();
    const std::string file = (std::filesystem::temp_directory_path() / "quentar-report-bench.db").string();
    if (!FillSqlite(file, records)) {
        std::fprintf(stderr, "report_bench: cannot fill %s\n", file.c_str());
        return 1;
    }
    // The count is fixed at three passes instead of being left to the library's timing.
    benchmark::RegisterBenchmark("Report/sqlite_100k", Report, file)->Unit(benchmark::kMillisecond)->Iterations(3);
    // An unset or empty variable leaves the SQLite case to run alone.
    if (const char *server = std::getenv("QUENTAR_BENCH_LOG_SERVER"); server != nullptr && *server != 0) {
        if (!FillServer(server, records)) {
            std::fprintf(stderr, "report_bench: cannot fill the server's log\n");
            return 1;
        }
        benchmark::RegisterBenchmark("Report/server_100k", Report, std::string(server))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(file);
    // SQLite may keep these two beside a database in WAL mode; removing a file that is not there
    // is no error.
    std::filesystem::remove(file + "-wal");
    std::filesystem::remove(file + "-shm");
    return 0;
}
