/*
 * Queues records in an SQLite file and later sends them on to a server's store.
 */
#include "outbox.h"

#include <sys/stat.h>

#include <memory>

#include "sqlite_store.h"

namespace station::log {

Status Enqueue(const std::string &outbox, const Record &record)
{
    std::unique_ptr<SqliteStore> queue;
    if (Status status = OpenSqliteStore(outbox, Access::Write, &queue); !status.ok())
        return Status{status.exit, "outbox " + status.why};
    return queue->Append(record);
}

Status Flush(const std::string &outbox, Store *server, std::size_t *sent, std::size_t *left)
{
    *sent = 0;
    *left = 0;
    struct stat info {};
    // Opening for writing would create a missing file, so without an outbox this returns success
    // with both counts at 0.
    if (stat(outbox.c_str(), &info) != 0)
        return {};
    std::unique_ptr<SqliteStore> queue;
    if (Status status = OpenSqliteStore(outbox, Access::Write, &queue); !status.ok())
        return Status{status.exit, "outbox " + status.why};
    const Status drained = queue->Drain([server](const Record &record) { return server->Append(record); }, sent);
    // Counted even when draining stopped early, so `left` is right on failure too; `drained` is
    // returned only afterwards.
    std::vector<Record> rest;
    if (Status status = queue->Read(Filter{}, &rest); !status.ok())
        return status;
    *left = rest.size();
    return drained;
}

} // namespace station::log
