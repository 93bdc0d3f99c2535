// Where `check` keeps its record: the store that --log TARGET (or QUENTAR_LOG) names, opened before
// anything is measured, so that a bad target stops the check before it runs. A line's server that
// cannot be reached gives way to the outbox.
#ifndef QUENTAR_TOOLS_LOG_LOGBOOK_H
#define QUENTAR_TOOLS_LOG_LOGBOOK_H

#include <memory>
#include <string>

#include "sqlite_store.h"
#include "store.h"

namespace station::log {

struct Target {
    std::string log;    // an SQLite file or a PostgreSQL connection string; empty: nothing is logged
    std::string outbox; // empty: beside the program
};

// --log, else QUENTAR_LOG, else nothing; the outbox path resolved.
Target ResolveTarget(const std::string &log, const std::string &outbox);

enum class Kept { Nowhere, File, Server, Outbox };

class Logbook {
public:
    bool Active() const { return !target_.log.empty(); }
    Status Open(const Target &target);
    // Commits the record; `kept` says where. `note` holds a line for people when it was queued.
    Status Keep(const Record &record, Kept *kept, std::string *note);

private:
    Status Queue(const Record &record, const std::string &why, Kept *kept, std::string *note);

    Target target_;
    std::unique_ptr<SqliteStore> file_;
    std::unique_ptr<Store> server_;
    std::string unreachable_; // why the server was not reached, when it was not
};

// "file", "server", "outbox".
const char *KeptName(Kept kept);

} // namespace station::log

#endif
