// The station log's schema: numbered migrations, the same SQL for SQLite and PostgreSQL. A migration
// that has been committed is never edited; a change of schema is a new, higher number.
#ifndef QUENTAR_TOOLS_LOG_MIGRATIONS_H
#define QUENTAR_TOOLS_LOG_MIGRATIONS_H

#include <cstddef>

namespace station::log {

struct Migration {
    int version;
    const char *sql; // one or more statements separated by ";\n"
};

extern const Migration Migrations[];
extern const std::size_t MigrationCount;

// The newest schema version this program knows; a store at a higher one is refused, never altered.
int SchemaVersion();

// The table that holds which migrations a store has had, created before the first one runs.
extern const char SchemaTableSql[];

} // namespace station::log

#endif
