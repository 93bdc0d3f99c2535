/*
 * Builds the INSERT and SELECT text from RecordColumns, together with the parameter lists that are
 * bound to them. PlaceholderOf and InsertParameters walk the table in the same order and skip the
 * same column, so the nth value pushed belongs to $n; a change to one walk needs the same change
 * in the other. Each statement is built on first use and then kept. SetColumn goes the other way,
 * from a result's text to the record's field.
 */
#include "statements.h"

namespace station::log {

namespace {

std::string Placeholder(std::size_t number)
{
    return "$" + std::to_string(number);
}

bool NumberedByStatement(const Column &column)
{
    return column.number == &Record::attempt;
}

// The placeholder of each bound column: consecutive, the attempt's place skipped.
std::string PlaceholderOf(const char *name)
{
    // With columns a, attempt, b, the name b gets $2. The name must be in the table: an unknown
    // one would end the loop with the last column's number.
    std::size_t number = 0;
    for (std::size_t i = 0; i < RecordColumnCount; ++i) {
        if (NumberedByStatement(RecordColumns[i]))
            continue;
        ++number;
        if (std::string(RecordColumns[i].name) == name)
            break;
    }
    return Placeholder(number);
}

std::string MakeInsert()
{
    std::string names, values;
    for (std::size_t i = 0; i < RecordColumnCount; ++i) {
        const Column &column = RecordColumns[i];
        const std::string separator = i == 0 ? "" : ", ";
        names += separator + column.name;
        // The subquery reuses the placeholders of serial and station, so the attempt binds nothing
        // of its own. The first record of a serial at a station counts 0 rows and gets 1.
        values += separator + (NumberedByStatement(column)
                                   ? "(SELECT COUNT(*) + 1 FROM check_record WHERE serial = " + PlaceholderOf("serial") +
                                         " AND station = " + PlaceholderOf("station") + ")"
                                   : PlaceholderOf(column.name));
    }
    return "INSERT INTO check_record (" + names + ") VALUES (" + values + ") ON CONFLICT (uuid) DO NOTHING";
}

std::string MakeSelect()
{
    std::string names;
    for (std::size_t i = 0; i < RecordColumnCount; ++i)
        names += (i == 0 ? "" : ", ") + std::string(RecordColumns[i].name);
    // A NULL parameter makes its condition true and so switches it off. The uuid in the ordering
    // settles ties between equal start times.
    return "SELECT " + names +
           " FROM check_record"
           " WHERE (CAST($1 AS TEXT) IS NULL OR serial = $1)"
           " AND (CAST($2 AS TEXT) IS NULL OR station = $2)"
           " AND (CAST($3 AS TEXT) IS NULL OR start_utc >= $3)"
           " AND (CAST($4 AS TEXT) IS NULL OR start_utc < $4)"
           " AND (CAST($5 AS TEXT) IS NULL OR verdict = $5)"
           " ORDER BY start_utc, uuid";
}

} // namespace

const std::string &InsertStatement()
{
    static const std::string statement = MakeInsert();
    return statement;
}

std::vector<Parameter> InsertParameters(const Record &record)
{
    std::vector<Parameter> values;
    for (std::size_t i = 0; i < RecordColumnCount; ++i) {
        const Column &column = RecordColumns[i];
        if (NumberedByStatement(column))
            continue;
        if (column.type == ColumnType::Text) {
            const std::string &text = record.*column.text;
            // Only an optional column turns empty text into NULL; a required one sends the empty
            // string.
            values.push_back(text.empty() && !column.required ? Parameter() : Parameter(text));
        } else {
            const std::optional<std::int64_t> &number = record.*column.number;
            values.push_back(number ? Parameter(std::to_string(*number)) : Parameter());
        }
    }
    return values;
}

const std::string &SelectStatement()
{
    static const std::string statement = MakeSelect();
    return statement;
}

std::vector<Parameter> SelectParameters(const Filter &filter)
{
    // The order must match $1 to $5 in MakeSelect.
    return {filter.serial, filter.station, filter.since, filter.until, filter.verdict};
}

void SetColumn(Record *record, std::size_t index, const Parameter &value)
{
    // The index is not checked here, so the caller keeps it below RecordColumnCount. For a number
    // column, stoll throws on text that does not start with a number.
    const Column &column = RecordColumns[index];
    if (column.type == ColumnType::Text)
        record->*column.text = value.value_or(std::string());
    else
        record->*column.number = value ? std::optional<std::int64_t>(std::stoll(*value)) : std::nullopt;
}

} // namespace station::log
