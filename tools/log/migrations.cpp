/*
 * Holds the SQL that builds the station log's tables, as a list of numbered steps that a store can
 * be brought up to date with. SchemaVersion reads the newest number from the end of that list, so
 * entries must stay in ascending order. The columns of check_record match RecordColumns in name,
 * order and NOT NULL, and the two must change together.
 */
#include "migrations.h"

namespace station::log {

const char SchemaTableSql[] = "CREATE TABLE quentar_schema (\n"
                              "    version INTEGER PRIMARY KEY,\n"
                              "    applied_utc TEXT NOT NULL\n"
                              ")";

// Times are ISO 8601 text in UTC with milliseconds ("2026-12-18T21:21:13.123Z"): they sort as text and
// read the same in both stores. Integers are BIGINT, which SQLite takes as INTEGER.
const Migration Migrations[] = {
    {1, "CREATE TABLE check_record (\n"
        "    uuid TEXT PRIMARY KEY,\n"
        "    serial TEXT NOT NULL,\n"
        "    part TEXT,\n"
        "    station TEXT NOT NULL,\n"
        "    line TEXT,\n"
        "    operator TEXT,\n"
        "    fixture TEXT,\n"
        "    cable TEXT,\n"
        "    purpose TEXT NOT NULL CHECK (purpose IN ('production', 'golden', 'engineering')),\n"
        "    start_utc TEXT NOT NULL,\n"
        "    end_utc TEXT NOT NULL,\n"
        "    utc_offset_min BIGINT NOT NULL,\n"
        "    attempt BIGINT NOT NULL,\n"
        "    program_version TEXT NOT NULL,\n"
        "    library_version TEXT,\n"
        "    adapter_device_id BIGINT,\n"
        "    adapter_name TEXT,\n"
        "    antenna0_dbm BIGINT,\n"
        "    antenna1_dbm BIGINT,\n"
        "    imbalance_db BIGINT,\n"
        "    min_dbm BIGINT,\n"
        "    max_dbm BIGINT,\n"
        "    max_imbalance_db BIGINT,\n"
        "    plausible_min_dbm BIGINT,\n"
        "    plausible_max_dbm BIGINT,\n"
        "    limits_file TEXT,\n"
        "    limits_sha256 TEXT,\n"
        "    verdict TEXT NOT NULL,\n"
        "    reasons TEXT\n"
        ");\n"
        "CREATE INDEX check_record_unit ON check_record (serial, station);\n"
        "CREATE INDEX check_record_start ON check_record (start_utc)"},
};
// Counted here because the header declares the array without a size, so sizeof would not work on
// it elsewhere.
const std::size_t MigrationCount = sizeof Migrations / sizeof Migrations[0];

// With the single entry above, the count is 1, the index 0 and the result 1. The list must not be
// empty.
int SchemaVersion()
{
    return Migrations[MigrationCount - 1].version;
}

} // namespace station::log
