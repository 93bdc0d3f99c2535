/*
 * Decides where a check's record goes and puts it there. ResolveTarget settles the paths, Open
 * must come next and picks an SQLite file, a server or the outbox, and Keep then follows that
 * choice through `file_` and `server_`. With neither pointer set on an active logbook, records are
 * queued in the outbox.
 */
#include "logbook.h"

#include <cstdlib>

#include "outbox.h"
#include "postgresql_store.h"
#include "station_facts.h"

namespace station::log {

Target ResolveTarget(const std::string &log, const std::string &outbox)
{
    Target target{log, outbox};
    if (target.log.empty()) {
        const char *environment = std::getenv("QUENTAR_LOG");
        // A std::string must not be built from a null pointer, so an unset variable becomes the
        // empty string, which means no log.
        target.log = environment != nullptr ? environment : "";
    }
    if (target.outbox.empty())
        target.outbox = DefaultOutboxPath();
    return target;
}

Status Logbook::Open(const Target &target)
{
    target_ = target;
    if (!Active())
        return {};
    if (!IsPostgresqlTarget(target_.log))
        return OpenSqliteStore(target_.log, Access::Write, &file_);
    Status status;
    switch (OpenPostgresqlStore(target_.log, true, &server_, &status)) {
    case Reach::Connected:
        return {};
    case Reach::Refused:
        return status;
    case Reach::Unreachable:
        break;
    }
    // Checked now, so that a check whose record could go nowhere does not run.
    unreachable_ = status.why;
    // Opened only to prove that it can be written, and closed again on return; Queue opens it anew
    // for the record.
    std::unique_ptr<SqliteStore> queue;
    if (Status opened = OpenSqliteStore(target_.outbox, Access::Write, &queue); !opened.ok())
        return Status{opened.exit, "the server cannot be reached and outbox " + opened.why};
    return {};
}

Status Logbook::Queue(const Record &record, const std::string &why, Kept *kept, std::string *note)
{
    // `kept` changes only after the record is in the outbox, so a failure here leaves it at
    // Nowhere as Keep set it.
    if (Status status = Enqueue(target_.outbox, record); !status.ok())
        return status;
    *kept = Kept::Outbox;
    *note = "record queued in " + target_.outbox + " (" + why + "); `quentar log sync` or the next check sends it";
    return {};
}

Status Logbook::Keep(const Record &record, Kept *kept, std::string *note)
{
    *kept = Kept::Nowhere;
    note->clear();
    if (!Active())
        return {};
    if (file_) {
        if (Status status = file_->Append(record); !status.ok())
            return status;
        *kept = Kept::File;
        return {};
    }
    if (!server_)
        return Queue(record, unreachable_, kept, note);
    // What waits in the outbox is older than this record: it goes first.
    std::size_t sent = 0, left = 0;
    Status flushed = Flush(target_.outbox, server_.get(), &sent, &left);
    // Only an unreachable server leads to the outbox. Any other failure is returned, and the new
    // record is not kept.
    if (!flushed.ok() && !flushed.unreachable)
        return flushed;
    if (flushed.ok()) {
        Status appended = server_->Append(record);
        if (appended.ok()) {
            *kept = Kept::Server;
            return {};
        }
        if (!appended.unreachable)
            return appended;
        // The append may have reached the server before the connection broke. The queued copy has
        // the same UUID, so sending it again does not add a second record.
        flushed = appended;
    }
    server_.reset();
    return Queue(record, flushed.why, kept, note);
}

const char *KeptName(Kept kept)
{
    switch (kept) {
    case Kept::File:
        return "file";
    case Kept::Server:
        return "server";
    case Kept::Outbox:
        return "outbox";
    case Kept::Nowhere:
        break;
    }
    return "nowhere";
}

} // namespace station::log
