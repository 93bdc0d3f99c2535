#include "station/log/postgresql_store.h"

#include <cstdlib>
#include <cstring>

#include "station/log/migrations.h"
#include "station/log/c_handle.h"
#include "station/log/libpq_calls.h"
#include "station/log/station_facts.h"

#include "station/exit_status.h"

namespace station::log {

std::string Shown(const std::string &target)
{
    const std::size_t scheme = target.find("://");
    const std::size_t at = target.find('@');
    if (scheme == std::string::npos || at == std::string::npos)
        return target;
    const std::size_t colon = target.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at)
        return target;
    return target.substr(0, colon) + target.substr(at);
}

namespace {

// Seconds libpq waits for a server before the record goes to the outbox instead.
constexpr char ConnectTimeoutS[] = "5";
// Serialises migrations of one database by all stations at once. A lock of the session, taken before
// the transaction begins: a transaction's start is what makes it see tables another one just made.
constexpr char MigrationLock[] = "SELECT pg_advisory_lock(7170411)";
constexpr char MigrationUnlock[] = "SELECT pg_advisory_unlock(7170411)";

// Set when a target names a server (LoadLibpq loads the library once); every call below comes after it.
const Libpq *libpq = nullptr;

const Libpq &Pq()
{
    return *libpq;
}

bool Loaded(std::string *why)
{
    libpq = LoadLibpq(why);
    return libpq != nullptr;
}

void Finish(PGconn *connection) noexcept
{
    Pq().PQfinish(connection);
}
void Clear(PGresult *result) noexcept
{
    Pq().PQclear(result);
}
void FreeOptions(PQconninfoOption *options) noexcept
{
    Pq().PQconninfoFree(options);
}

using Connection = CHandle<PGconn, Finish>;
using Result = CHandle<PGresult, Clear>;
using ConnectionOptions = CHandle<PQconninfoOption, FreeOptions>;

std::string OneLine(const char *message)
{
    std::string line = message == nullptr ? "" : message;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    for (char &c : line)
        if (c == '\n' || c == '\t')
            c = ' ';
    return line;
}


// libpq finds a port that is not a number only when it connects, and then looks like a server that
// is down: such a string is refused here, before a record could be queued for it.
std::string BadNumber(const PQconninfoOption *options)
{
    for (const PQconninfoOption *option = options; option->keyword != nullptr; ++option) {
        const std::string keyword = option->keyword;
        if (option->val == nullptr || (keyword != "port" && keyword != "connect_timeout"))
            continue;
        const std::string value = option->val;
        if (value.empty() || value.find_first_not_of(keyword == "port" ? "0123456789," : "0123456789") != std::string::npos)
            return keyword + " is not a number: \"" + value + "\"";
    }
    return {};
}

class Server : public Store {
public:
    Server(std::string shown, Connection connection) : shown_(std::move(shown)), connection_(std::move(connection)) {}
    Status Append(const Record &record) override;
    Status Visit(const Filter &filter, const std::function<void(Record &&)> &each) override;
    Status Prepare(bool migrate);

private:
    Status Migrate(bool migrate);
    Status MigrateLocked();
    Status Newer(int found) const
    {
        return Status{ExitUnavailable, shown_ + ": schema version " + std::to_string(found) +
                                           " is newer than this program's " + std::to_string(SchemaVersion()) +
                                           "; left as it is"};
    }
    Status Refuse(const std::string &doing, const PGresult *result) const
    {
        Status status{ExitUnavailable, shown_ + ": " + doing + ": " +
                                           OneLine(result != nullptr ? Pq().PQresultErrorMessage(result)
                                                                     : Pq().PQerrorMessage(connection_.get()))};
        status.unreachable = Pq().PQstatus(connection_.get()) == CONNECTION_BAD;
        return status;
    }
    Status Execute(const std::string &sql, const std::vector<Parameter> &values, ExecStatusType expected,
                   const std::string &doing, Result *result);
    // Statements without parameters, several in one string (a migration).
    Status Command(const std::string &sql, const std::string &doing)
    {
        Result result(Pq().PQexec(connection_.get(), sql.c_str()));
        if (!result || Pq().PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            return Refuse(doing, result.get());
        return {};
    }
    // A transaction that failed is rolled back, so that the connection serves the next one.
    Status Ended(Status status)
    {
        if (!status.ok() && Pq().PQtransactionStatus(connection_.get()) != PQTRANS_IDLE)
            Result(Pq().PQexec(connection_.get(), "ROLLBACK"));
        return status;
    }
    Status Insert(const Record &record);
    Status Version(int *version);

    std::string shown_;
    Connection connection_;
};

Status Server::Execute(const std::string &sql, const std::vector<Parameter> &values, ExecStatusType expected,
                       const std::string &doing, Result *result)
{
    std::vector<const char *> pointers;
    std::vector<int> lengths;
    for (const Parameter &value : values) {
        pointers.push_back(value ? value->c_str() : nullptr);
        lengths.push_back(value ? static_cast<int>(value->size()) : 0);
    }
    result->reset(Pq().PQexecParams(connection_.get(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                               pointers.data(), lengths.data(), nullptr, 0));
    if (!*result || Pq().PQresultStatus(result->get()) != expected)
        return Refuse(doing, result->get());
    return {};
}

Status Server::Version(int *version)
{
    Result result;
    if (Status status = Execute("SELECT to_regclass('quentar_schema') IS NOT NULL", {}, PGRES_TUPLES_OK,
                                "cannot read the schema", &result);
        !status.ok())
        return status;
    *version = 0;
    if (std::strcmp(Pq().PQgetvalue(result.get(), 0, 0), "t") != 0)
        return {};
    if (Status status = Execute("SELECT coalesce(max(version), 0) FROM quentar_schema", {}, PGRES_TUPLES_OK,
                                "cannot read the schema version", &result);
        !status.ok())
        return status;
    *version = std::atoi(Pq().PQgetvalue(result.get(), 0, 0));
    return {};
}

Status Server::Prepare(bool migrate)
{
    return Ended(Migrate(migrate));
}

Status Server::Migrate(bool migrate)
{
    int version = 0;
    if (Status status = Version(&version); !status.ok())
        return status;
    if (version > SchemaVersion())
        return Newer(version);
    if (version == SchemaVersion())
        return {};
    if (!migrate)
        return Status{ExitUnavailable, shown_ + ": schema version " + std::to_string(version) +
                                           " is older: a check brings it up to date"};
    // Stations may start at once: one migrates under the lock, the others find it done.
    Result lock;
    if (Status status = Execute(MigrationLock, {}, PGRES_TUPLES_OK, "cannot lock the schema", &lock); !status.ok())
        return status;
    const Status migrated = Ended(MigrateLocked());
    Result unlock(Pq().PQexec(connection_.get(), MigrationUnlock));
    return migrated;
}

Status Server::MigrateLocked()
{
    if (Status status = Command("BEGIN", "cannot begin"); !status.ok())
        return status;
    int version = 0;
    if (Status status = Version(&version); !status.ok())
        return status;
    if (version > SchemaVersion())
        return Newer(version);
    if (version == 0) {
        if (Status status = Command(SchemaTableSql, "cannot create the schema table"); !status.ok())
            return status;
    }
    for (std::size_t i = 0; i < MigrationCount; ++i) {
        if (Migrations[i].version <= version)
            continue;
        if (Status status = Command(Migrations[i].sql, "migration " + std::to_string(Migrations[i].version));
            !status.ok())
            return status;
        Result noted;
        if (Status status = Execute("INSERT INTO quentar_schema (version, applied_utc) VALUES ($1, $2)",
                                    {std::to_string(Migrations[i].version), NowUtc()}, PGRES_COMMAND_OK,
                                    "cannot note the migration", &noted);
            !status.ok())
            return status;
    }
    return Command("COMMIT", "cannot commit the schema");
}

Status Server::Append(const Record &record)
{
    return Ended(Insert(record));
}

Status Server::Insert(const Record &record)
{
    // The attempt counts the records before this one: checks of one unit at one station take turns.
    if (Status status = Command("BEGIN", "cannot begin"); !status.ok())
        return status;
    Result lock;
    if (Status status = Execute("SELECT pg_advisory_xact_lock(hashtext($1), hashtext($2))",
                                {record.serial, record.station}, PGRES_TUPLES_OK, "cannot lock", &lock);
        !status.ok())
        return status;
    Result inserted;
    if (Status status = Execute(InsertStatement(), InsertParameters(record), PGRES_COMMAND_OK, "cannot insert",
                                &inserted);
        !status.ok())
        return status;
    return Command("COMMIT", "cannot commit");
}

Status Server::Visit(const Filter &filter, const std::function<void(Record &&)> &each)
{
    // Row by row (libpq's single-row mode): a long log is never held whole.
    const std::vector<Parameter> values = SelectParameters(filter);
    std::vector<const char *> pointers;
    std::vector<int> lengths;
    for (const Parameter &value : values) {
        pointers.push_back(value ? value->c_str() : nullptr);
        lengths.push_back(value ? static_cast<int>(value->size()) : 0);
    }
    if (Pq().PQsendQueryParams(connection_.get(), SelectStatement().c_str(), static_cast<int>(values.size()), nullptr,
                          pointers.data(), lengths.data(), nullptr, 0) == 0 ||
        Pq().PQsetSingleRowMode(connection_.get()) == 0)
        return Refuse("cannot read", nullptr);
    Status outcome;
    // Every result is taken, even after a failure, so that the connection serves the next statement.
    for (Result result(Pq().PQgetResult(connection_.get())); result; result.reset(Pq().PQgetResult(connection_.get()))) {
        const ExecStatusType kind = Pq().PQresultStatus(result.get());
        if (kind != PGRES_SINGLE_TUPLE && kind != PGRES_TUPLES_OK) {
            if (outcome.ok())
                outcome = Refuse("cannot read", result.get());
            continue;
        }
        for (int row = 0; row < Pq().PQntuples(result.get()) && outcome.ok(); ++row) {
            Record record;
            for (std::size_t i = 0; i < RecordColumnCount; ++i) {
                const int column = static_cast<int>(i);
                if (Pq().PQgetisnull(result.get(), row, column))
                    SetColumn(&record, i, std::nullopt);
                else
                    SetColumn(&record, i,
                              std::string(Pq().PQgetvalue(result.get(), row, column),
                                          static_cast<std::size_t>(Pq().PQgetlength(result.get(), row, column))));
            }
            each(std::move(record));
        }
    }
    return outcome;
}

} // namespace

bool IsPostgresqlTarget(const std::string &target)
{
    if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0)
        return true;
    // "keyword=value ...": the first word names one of libpq's own keywords.
    const std::size_t equals = target.find('=');
    if (equals == std::string::npos)
        return false;
    const std::string keyword = target.substr(target.find_first_not_of(' '), equals - target.find_first_not_of(' '));
    // Without libpq its keywords are unknown: a word that could be one still names a server, whose
    // opening then says what is missing, rather than a file of that strange name.
    std::string why;
    if (!Loaded(&why))
        return !keyword.empty() && keyword.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string::npos;
    ConnectionOptions defaults(Pq().PQconndefaults());
    for (const PQconninfoOption *option = defaults.get(); option != nullptr && option->keyword != nullptr; ++option)
        if (keyword == option->keyword)
            return true;
    return false;
}

Reach OpenPostgresqlStore(const std::string &target, bool migrate, std::unique_ptr<Store> *store, Status *status)
{
    const std::string shown = Shown(target);
    if (std::string why; !Loaded(&why)) {
        *status = Status{ExitUnavailable, shown + ": " + why};
        return Reach::Refused;
    }
    char *error = nullptr;
    ConnectionOptions parsed(Pq().PQconninfoParse(target.c_str(), &error));
    if (!parsed) {
        *status = Status{ExitUnavailable, shown + ": not a connection string: " + OneLine(error)};
        Pq().PQfreemem(error);
        return Reach::Refused;
    }
    if (const std::string why = BadNumber(parsed.get()); !why.empty()) {
        *status = Status{ExitUnavailable, shown + ": not a connection string: " + why};
        return Reach::Refused;
    }
    // The target's own connect_timeout, if it has one, comes later and wins.
    const char *keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char *values[] = {ConnectTimeoutS, "quentar", target.c_str(), nullptr};
    Connection connection(Pq().PQconnectdbParams(keywords, values, 1));
    if (!connection) {
        *status = Status{ExitUnavailable, shown + ": out of memory"};
        return Reach::Refused;
    }
    if (Pq().PQstatus(connection.get()) != CONNECTION_OK) {
        *status = Status{ExitUnavailable, shown + ": " + OneLine(Pq().PQerrorMessage(connection.get()))};
        // A server that answers but turned this station away is a setting to mend, not a record to queue.
        const PGPing ping = Pq().PQpingParams(keywords, values, 1);
        status->unreachable = ping == PQPING_REJECT || ping == PQPING_NO_RESPONSE;
        return status->unreachable ? Reach::Unreachable : Reach::Refused;
    }
    auto server = std::make_unique<Server>(shown, std::move(connection));
    *status = server->Prepare(migrate);
    if (!status->ok())
        return status->unreachable ? Reach::Unreachable : Reach::Refused;
    *store = std::move(server);
    return Reach::Connected;
}

} // namespace station::log
