// The station log of a line on its PostgreSQL server, through libpq: the same schema and the same
// statements as the SQLite file, inserts idempotent by the record's UUID.
#ifndef QUENTAR_TOOLS_LOG_POSTGRESQL_STORE_H
#define QUENTAR_TOOLS_LOG_POSTGRESQL_STORE_H

#include <memory>
#include <string>

#include "station/log/store.h"

namespace station::log {

// Whether a log target names a server (a postgresql:// URI or a libpq "keyword=value" string)
// rather than an SQLite file.
bool IsPostgresqlTarget(const std::string &target);

// The target without its password, for messages and pages.
std::string Shown(const std::string &target);

enum class Reach { Connected, Unreachable, Refused };

// Connects and brings the schema up to date (Access::Write) or checks it (reading). Unreachable: the
// server did not answer or does not accept connections now, and `status` says why; Refused: the
// string is malformed, or the server refused the connection or the schema (exit 69).
Reach OpenPostgresqlStore(const std::string &target, bool migrate, std::unique_ptr<Store> *store, Status *status);

} // namespace station::log

#endif
