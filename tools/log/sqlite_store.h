// The station log in one SQLite file: WAL, synchronous=FULL, a busy timeout, each write one
// BEGIN IMMEDIATE transaction. A file that is not SQLite or whose schema is newer is refused untouched.
// The outbox is such a file too, drained oldest first.
#ifndef QUENTAR_TOOLS_LOG_SQLITE_STORE_H
#define QUENTAR_TOOLS_LOG_SQLITE_STORE_H

#include <functional>
#include <memory>
#include <string>

#include "store.h"

namespace station::log {

enum class Access { Write, Read };

class SqliteStore : public Store {
public:
    // Each record, oldest first, goes to `send` until it fails; those sent are deleted, all while the
    // file is locked against other writers, so no record is sent by two processes.
    virtual Status Drain(const std::function<Status(const Record &)> &send, std::size_t *sent) = 0;
};

// Opens the file at `path`; Write creates it when missing and brings its schema up to date. Refusals
// give exit 73 (EX_CANTCREAT), or 66 (EX_NOINPUT) when a file to read does not exist.
Status OpenSqliteStore(const std::string &path, Access access, std::unique_ptr<SqliteStore> *store);

} // namespace station::log

#endif
