/*
 * Keeps station records in one SQLite file shared by several processes, each with its own
 * connection. OpenSqliteStore checks the path, opens the connection and hands it to Start, which
 * looks before it writes: only an empty file or a log of a known schema is switched to WAL and
 * migrated. Append and Drain then work inside a write transaction taken up front, while Visit
 * reads with a plain select. Prepare, Bind and Rows carry the statements, and a Transaction on the
 * stack rolls back whatever an early return leaves uncommitted. Failures come back as a Status
 * that carries the path and a cause.
 */
#include "station/log/sqlite_store.h"

#include <sys/stat.h>

#include <sqlite3.h>

#include "station/log/migrations.h"
#include "station/log/c_handle.h"
#include "station/log/station_facts.h"

#include "station/exit_status.h"

namespace station::log {

namespace {

// Shared by SQLite's busy handler and the retry loop in UseWal, so both give up after about the
// same wait.
constexpr int BusyTimeoutMs = 10000;

using Database = CHandle<sqlite3, sqlite3_close_v2>;
using Statement = CHandle<sqlite3_stmt, sqlite3_finalize>;

// Owns the connection for as long as the store lives. Start has to succeed before Append, Visit or
// Drain is used, since it sets the busy timeout and makes sure the tables are there;
// OpenSqliteStore hands out no object for which it failed.
class SqliteFile : public SqliteStore {
public:
    SqliteFile(std::string path, Database db) : path_(std::move(path)), db_(std::move(db)) {}
    Status Append(const Record &record) override;
    Status Visit(const Filter &filter, const std::function<void(Record &&)> &each) override;
    Status Drain(const std::function<Status(const Record &)> &send, std::size_t *sent) override;

    Status Start(Access access);
    // sqlite3_errmsg describes the latest call on this connection, so Refuse has to come directly
    // after the call that failed. In a return statement the message is built before the
    // Transaction's destructor runs its ROLLBACK, which would otherwise replace it.
    Status Refuse(const std::string &doing) const { return Status{ExitCantCreate, path_ + ": " + doing + ": " + sqlite3_errmsg(db_.get())}; }
    Status Run(const char *sql, const std::string &doing);
    Status UseWal();
    Status Prepare(const std::string &sql, Statement *statement, const std::string &doing);
    Status Bind(sqlite3_stmt *statement, const std::vector<Parameter> &values, const std::string &doing);
    Status Migrate();
    Status ReadVersion(int *version);
    // Each row of `statement` as a record; with `withRowid` its first column is the rowid.
    Status Rows(sqlite3_stmt *statement, bool withRowid, const std::function<void(Record &&, sqlite3_int64)> &each,
                const std::string &doing);

private:
    std::string path_;
    Database db_;
};

// Ends a transaction that was not committed: whatever it did is rolled back.
class Transaction {
public:
    explicit Transaction(sqlite3 *db) : db_(db) {}
    ~Transaction()
    {
        // Runs on every early return between Began and Ended. The result is not looked at, because
        // the caller already has the Status of the first failure.
        if (open_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // A copy would send a second ROLLBACK for the same transaction.
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    // To be called only after BEGIN succeeded; before that there is nothing to roll back.
    void Began() { open_ = true; }
    // To be called only after COMMIT succeeded. A COMMIT that fails because the file is busy
    // leaves the transaction open, and the destructor must still end it.
    void Ended() { open_ = false; }

private:
    sqlite3 *db_;
    bool open_ = false;
};

Status SqliteFile::Run(const char *sql, const std::string &doing)
{
    // sqlite3_exec runs all the statements in the string, one after the other, so one migration
    // may hold several. Rows are dropped, as no callback is given.
    return sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK ? Status{} : Refuse(doing);
}

// The change to WAL needs the file to itself for a moment. When checks of other processes open a new
// file at the same time, SQLite answers "database is locked" at once rather than through the busy
// handler, so the change is tried again, for as long as the busy timeout.
Status SqliteFile::UseWal()
{
    constexpr int RetryMs = 5;
    // `waited` adds up the sleeps, not the time spent in SQLite: 0, 5, 10 and so on to 10000,
    // which makes at most 2001 tries with 2000 sleeps between them.
    for (int waited = 0;; waited += RetryMs) {
        const int result = sqlite3_exec(db_.get(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        if (result == SQLITE_OK)
            return {};
        // Only a lock held by someone else is worth waiting for; other errors would come back the
        // same and are reported at once.
        if ((result != SQLITE_BUSY && result != SQLITE_LOCKED) || waited >= BusyTimeoutMs)
            return Refuse("cannot use WAL");
        sqlite3_sleep(RetryMs);
    }
}

Status SqliteFile::Prepare(const std::string &sql, Statement *statement, const std::string &doing)
{
    // The length counts the terminating zero, which spares SQLite a copy of the text. With no tail
    // pointer, anything after the first statement would go unnoticed, so `sql` must hold just one.
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), static_cast<int>(sql.size() + 1), statement->put(), nullptr) !=
        SQLITE_OK)
        return Refuse(doing);
    return {};
}

Status SqliteFile::Bind(sqlite3_stmt *statement, const std::vector<Parameter> &values, const std::string &doing)
{
    // values[0] goes to "$1", values[1] to "$2" and so on; an empty optional becomes NULL.
    for (std::size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers "$N" parameters by first appearance: bind them by name.
        const int index = sqlite3_bind_parameter_index(statement, ("$" + std::to_string(i + 1)).c_str());
        // The statement does not use this parameter, which is no error: the list of values may be
        // longer than what the statement names.
        if (index == 0)
            continue;
        // SQLITE_TRANSIENT makes SQLite take its own copy. Callers pass temporary lists that are
        // gone before sqlite3_step runs, so a borrowed pointer would dangle.
        const int bound = values[i] ? sqlite3_bind_text(statement, index, values[i]->data(),
                                                        static_cast<int>(values[i]->size()), SQLITE_TRANSIENT)
                                    : sqlite3_bind_null(statement, index);
        if (bound != SQLITE_OK)
            return Refuse(doing);
    }
    return {};
}

// Gives 0 when the schema table is absent or has no rows, else the highest version noted in it.
// Callers run it inside a transaction, so that the two selects agree.
Status SqliteFile::ReadVersion(int *version)
{
    // sqlite_master is asked first because a select from a missing table would already fail to
    // prepare. Opening a file does not read it, so this is also where a file in another format is
    // found out, hence the wording of the message.
    Statement statement;
    if (Status status = Prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'quentar_schema'",
                                &statement, "not a station log (SQLite)");
        !status.ok())
        return status;
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        return Refuse("cannot read the schema");
    const bool known = sqlite3_column_int(statement.get(), 0) == 1;
    *version = 0;
    if (!known)
        return {};
    if (Status status = Prepare("SELECT coalesce(max(version), 0) FROM quentar_schema", &statement,
                                "cannot read the schema version");
        !status.ok())
        return status;
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        return Refuse("cannot read the schema version");
    *version = sqlite3_column_int(statement.get(), 0);
    return {};
}

// Reads the version again under the write lock, because another process may have migrated the file
// since Start looked. The migrations and their notes are committed together, so a failure in any
// of them leaves the file at its former version.
Status SqliteFile::Migrate()
{
    Transaction transaction(db_.get());
    if (Status status = Run("BEGIN IMMEDIATE", "cannot lock"); !status.ok())
        return status;
    transaction.Began();
    int version = 0;
    if (Status status = ReadVersion(&version); !status.ok())
        return status;
    if (version == SchemaVersion())
        return {}; // the destructor ends the read-only transaction
    if (version == 0) {
        if (Status status = Run(SchemaTableSql, "cannot create the schema table"); !status.ok())
            return status;
    }
    // Runs in table order, which must be ascending by version. A file at version 1 skips the
    // migration numbered 1 and gets 2 and later ones, each noted right after it ran.
    for (std::size_t i = 0; i < MigrationCount; ++i) {
        if (Migrations[i].version <= version)
            continue;
        if (Status status = Run(Migrations[i].sql, "migration " + std::to_string(Migrations[i].version)); !status.ok())
            return status;
        Statement note;
        if (Status status = Prepare("INSERT INTO quentar_schema (version, applied_utc) VALUES ($1, $2)", &note,
                                    "cannot note the migration");
            !status.ok())
            return status;
        if (Status status = Bind(note.get(), {std::to_string(Migrations[i].version), NowUtc()}, "cannot note the migration");
            !status.ok())
            return status;
        if (sqlite3_step(note.get()) != SQLITE_DONE)
            return Refuse("cannot note the migration");
    }
    if (Status status = Run("COMMIT", "cannot commit the schema"); !status.ok())
        return status;
    transaction.Ended();
    return {};
}

Status SqliteFile::Start(Access access)
{
    // Set before the first statement, so that waiting for another process's lock applies from the
    // start.
    sqlite3_busy_timeout(db_.get(), BusyTimeoutMs);
    // SQLite opens a write-protected file read-only even when asked for writing, and reports
    // success. Asking here gives a clear message before any write is tried.
    if (access == Access::Write && sqlite3_db_readonly(db_.get(), "main") == 1)
        return Status{ExitCantCreate, path_ + ": cannot write the file"};
    // Nothing is written before the file is known to be empty or a log of a schema this program knows;
    // one read transaction sees both answers from the same moment.
    Transaction snapshot(db_.get());
    if (Status status = Run("BEGIN", "cannot read"); !status.ok())
        return status;
    snapshot.Began();
    int version = 0;
    if (Status status = ReadVersion(&version); !status.ok())
        return status;
    // Applies to reading too: a newer schema may have changed what the columns mean to this
    // program.
    if (version > SchemaVersion())
        return Status{ExitCantCreate, path_ + ": schema version " + std::to_string(version) +
                                          " is newer than this program's " + std::to_string(SchemaVersion()) +
                                          "; left as it is"};
    // Version 0 alone does not tell a new file from a foreign database, so the entries of
    // sqlite_master are counted. None means an empty file, which a writer may fill; a reader has
    // nothing to read in it and is refused as well.
    if (version == 0) {
        Statement tables;
        if (Status status = Prepare("SELECT count(*) FROM sqlite_master", &tables, "cannot read"); !status.ok())
            return status;
        if (sqlite3_step(tables.get()) != SQLITE_ROW)
            return Refuse("cannot read");
        if (sqlite3_column_int(tables.get(), 0) != 0 || access == Access::Read)
            return Status{ExitCantCreate, path_ + ": an SQLite file that holds no station log; left as it is"};
    }
    // The read transaction must be over before UseWal, as SQLite cannot change to WAL inside one.
    // The selects above are finalized by now, each at the end of its scope, so none keeps the read
    // open.
    sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
    snapshot.Ended();
    // Newer versions were refused above, so a difference here means an older one. A reader may not
    // migrate and stops.
    if (access == Access::Read)
        return version == SchemaVersion() ? Status{}
                                          : Status{ExitCantCreate, path_ + ": schema version " + std::to_string(version) +
                                                                       " is older: a check brings it up to date"};
    if (Status status = UseWal(); !status.ok())
        return status;
    // In WAL mode this syncs the log at each commit, so an appended record survives a power cut.
    // The setting belongs to the connection, not the file, and is made at every opening.
    if (Status status = Run("PRAGMA synchronous = FULL", "cannot set synchronous"); !status.ok())
        return status;
    // Each check is a process of its own: a checkpoint at every close would cost it four more syncs
    // and the WAL's making again. The WAL stays beside the file; SQLite checkpoints it as it grows.
    sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return Migrate();
}

Status SqliteFile::Append(const Record &record)
{
    Transaction transaction(db_.get());
    // Takes the write lock at once, where the busy handler can wait for it. A transaction that
    // starts by reading and asks for the lock later can be refused without any wait.
    if (Status status = Run("BEGIN IMMEDIATE", "cannot lock"); !status.ok())
        return status;
    transaction.Began();
    Statement insert;
    if (Status status = Prepare(InsertStatement(), &insert, "cannot insert"); !status.ok())
        return status;
    if (Status status = Bind(insert.get(), InsertParameters(record), "cannot insert"); !status.ok())
        return status;
    if (sqlite3_step(insert.get()) != SQLITE_DONE)
        return Refuse("cannot insert");
    if (Status status = Run("COMMIT", "cannot commit"); !status.ok())
        return status;
    transaction.Ended();
    return {};
}

Status SqliteFile::Rows(sqlite3_stmt *statement, bool withRowid,
                        const std::function<void(Record &&, sqlite3_int64)> &each, const std::string &doing)
{
    // With the rowid in column 0 the record's fields start at 1, so field i is read from column i
    // + 1. The select must list the fields in the order of RecordColumns.
    const int first = withRowid ? 1 : 0;
    for (;;) {
        const int stepped = sqlite3_step(statement);
        if (stepped == SQLITE_DONE)
            return {};
        if (stepped != SQLITE_ROW)
            return Refuse(doing);
        Record record;
        for (std::size_t i = 0; i < RecordColumnCount; ++i) {
            const int column = first + static_cast<int>(i);
            // Asked before the text is fetched, since a NULL has no text to point to and must stay
            // distinct from an empty string.
            if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
                SetColumn(&record, i, std::nullopt);
                continue;
            }
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
            // The byte count is taken after sqlite3_column_text, so it is the length of that UTF-8
            // text, and zero bytes inside it are kept.
            SetColumn(&record, i, std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
        }
        each(std::move(record), withRowid ? sqlite3_column_int64(statement, 0) : 0);
    }
}

// Records go to `each` while the select is still running, so those already handed over stay so
// when a later row fails.
Status SqliteFile::Visit(const Filter &filter, const std::function<void(Record &&)> &each)
{
    Statement select;
    if (Status status = Prepare(SelectStatement(), &select, "cannot read"); !status.ok())
        return status;
    if (Status status = Bind(select.get(), SelectParameters(filter), "cannot read"); !status.ok())
        return status;
    return Rows(
        select.get(), false, [&each](Record &&record, sqlite3_int64) { each(std::move(record)); }, "cannot read");
}

// Sends the queued records in rowid order and deletes each one that was accepted. The write lock
// is held throughout, so two processes cannot send the same queue at once, and appends to this
// file wait meanwhile. If the deletions do not get committed, the records stay and are sent again,
// so `send` must accept a repeated record.
Status SqliteFile::Drain(const std::function<Status(const Record &)> &send, std::size_t *sent)
{
    *sent = 0;
    Transaction transaction(db_.get());
    if (Status status = Run("BEGIN IMMEDIATE", "cannot lock"); !status.ok())
        return status;
    transaction.Began();
    std::string names;
    for (std::size_t i = 0; i < RecordColumnCount; ++i)
        names += std::string(", ") + RecordColumns[i].name;
    Statement select;
    if (Status status = Prepare("SELECT rowid" + names + " FROM check_record ORDER BY rowid", &select, "cannot read");
        !status.ok())
        return status;
    // The two vectors run in step: rowids[i] belongs to queued[i]. Reading everything first means
    // that no select is open on the table while rows are deleted from it.
    std::vector<Record> queued;
    std::vector<sqlite3_int64> rowids;
    const auto keep = [&queued, &rowids](Record &&record, sqlite3_int64 rowid) {
        queued.push_back(std::move(record));
        rowids.push_back(rowid);
    };
    if (Status status = Rows(select.get(), true, keep, "cannot read"); !status.ok())
        return status;
    Status outcome;
    Statement remove;
    if (Status status = Prepare("DELETE FROM check_record WHERE rowid = $1", &remove, "cannot delete"); !status.ok())
        return status;
    for (std::size_t i = 0; i < queued.size() && outcome.ok(); ++i) {
        outcome = send(queued[i]);
        // Stops at the first failure but still goes on to COMMIT. With three records and the
        // second refused, the first is deleted, *sent is 1, the other two wait in their order, and
        // the caller gets the failure.
        if (!outcome.ok())
            break;
        // SQLite refuses to bind to a statement that was stepped and not reset. On the first round
        // the reset does nothing.
        sqlite3_reset(remove.get());
        // The rowid is bound as text; comparing it with the integer rowid makes SQLite convert it
        // to a number.
        if (Status status = Bind(remove.get(), {std::to_string(rowids[i])}, "cannot delete"); !status.ok())
            return status;
        if (sqlite3_step(remove.get()) != SQLITE_DONE)
            return Refuse("cannot delete a sent record");
        ++*sent;
    }
    if (Status status = Run("COMMIT", "cannot commit"); !status.ok())
        return status;
    transaction.Ended();
    return outcome;
}

} // namespace

// *store is set only on success. Reading a missing file gives ExitNoInput, while other refusals of
// the path give ExitCantCreate.
Status OpenSqliteStore(const std::string &path, Access access, std::unique_ptr<SqliteStore> *store)
{
    struct stat info {};
    const bool exists = stat(path.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        return Status{ExitCantCreate, path + ": is a folder, not a station log file"};
    if (!exists && access == Access::Read)
        return Status{ExitNoInput, path + ": no such station log"};
    if (exists && !S_ISREG(info.st_mode))
        return Status{ExitCantCreate, path + ": not a regular file"};

    Database db;
    const int flags = access == Access::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    // SQLite gives a handle even when opening fails, unless memory ran out. `db` holds it, so the
    // message can be read from it and it is closed on return.
    if (sqlite3_open_v2(path.c_str(), db.put(), flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
        return Status{ExitCantCreate, path + ": cannot open: " + (db ? sqlite3_errmsg(db.get()) : "out of memory")};
    auto file = std::make_unique<SqliteFile>(path, std::move(db));
    if (Status status = file->Start(access); !status.ok())
        return status;
    *store = std::move(file);
    return {};
}

} // namespace station::log
