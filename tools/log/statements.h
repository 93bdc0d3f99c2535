// The statements both stores run on the record, made from the record's column table. Parameters are
// numbered $1..$N, consecutive, which both stores bind by number.
#ifndef QUENTAR_TOOLS_LOG_STATEMENTS_H
#define QUENTAR_TOOLS_LOG_STATEMENTS_H

#include <optional>
#include <string>
#include <vector>

#include "record.h"

namespace station::log {

// A parameter's value as text (integers in decimal), or NULL.
using Parameter = std::optional<std::string>;

// Inserts one record unless its UUID is there already. The attempt is numbered in the same statement:
// one more than the records of this serial at this station.
const std::string &InsertStatement();
// The values of $1..$N: every column but the attempt, in RecordColumns order.
std::vector<Parameter> InsertParameters(const Record &record);

struct Filter {
    std::optional<std::string> serial;
    std::optional<std::string> station;
    std::optional<std::string> since; // start_utc at or after, compared as ISO 8601 text
    std::optional<std::string> until; // start_utc before
    std::optional<std::string> verdict;
};

// Every column, in RecordColumns order, of the records that pass the filter, oldest first.
const std::string &SelectStatement();
std::vector<Parameter> SelectParameters(const Filter &filter);

// Sets the column `index` of RecordColumns on the record from its text (NULL: empty or absent).
void SetColumn(Record *record, std::size_t index, const Parameter &value);

} // namespace station::log

#endif
