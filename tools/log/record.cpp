/*
 * Defines the table that ties each column name to its member of Record, and the helpers for a
 * record's text. Code that walks RecordColumns reaches a field through the member pointer that
 * fits the column's type, as CheckFields does for text. JoinReasons and SplitReasons convert
 * between a list of codes and the single text stored.
 */
#include "record.h"

namespace station::log {

namespace {

// The pointer for the other type stays null, so `type` must be tested before either pointer is
// used.
constexpr Column Text(const char *name, std::string Record::*field, bool required = false)
{
    return Column{name, ColumnType::Text, field, nullptr, required};
}

constexpr Column Integer(const char *name, std::optional<std::int64_t> Record::*field, bool required = false)
{
    return Column{name, ColumnType::Integer, nullptr, field, required};
}

// A well-formed UTF-8 sequence of any length: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(const std::string &text)
{
    // Read as unsigned, because a plain char may be signed and bytes from 0x80 up would then
    // compare as negative.
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        std::size_t length = 0;
        // The range allowed for the second byte. A few lead bytes narrow it: E0 80 is overlong (80
        // is below A0), ED A0 would start a surrogate (A0 is above 9F), and F4 90 lies past
        // U+10FFFF. E2 82 AC passes with the full range and moves `i` on by 3.
        unsigned char low = 0x80, high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            // Stray continuation bytes, C0 and C1, which could only start overlong forms, and F5
            // upwards.
            return false;
        }
        // The length test comes first, so a sequence cut off at the end of the text is refused
        // before its missing bytes are read.
        if (i + length > size || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF)
                return false;
        i += length;
    }
    return true;
}

} // namespace

// The order is the stores' column order and the order of the JSON fields and CSV columns.
const Column RecordColumns[] = {
    Text("uuid", &Record::uuid, true),
    Text("serial", &Record::serial, true),
    Text("part", &Record::part),
    Text("station", &Record::station, true),
    Text("line", &Record::line),
    Text("operator", &Record::operatorId),
    Text("fixture", &Record::fixture),
    Text("cable", &Record::cable),
    Text("purpose", &Record::purpose, true),
    Text("start_utc", &Record::startUtc, true),
    Text("end_utc", &Record::endUtc, true),
    Integer("utc_offset_min", &Record::utcOffsetMin, true),
    Integer("attempt", &Record::attempt, true),
    Text("program_version", &Record::programVersion, true),
    Text("library_version", &Record::libraryVersion),
    Integer("adapter_device_id", &Record::adapterDeviceId),
    Text("adapter_name", &Record::adapterName),
    Integer("antenna0_dbm", &Record::antenna0Dbm),
    Integer("antenna1_dbm", &Record::antenna1Dbm),
    Integer("imbalance_db", &Record::imbalanceDb),
    Integer("min_dbm", &Record::minDbm),
    Integer("max_dbm", &Record::maxDbm),
    Integer("max_imbalance_db", &Record::maxImbalanceDb),
    Integer("plausible_min_dbm", &Record::plausibleMinDbm),
    Integer("plausible_max_dbm", &Record::plausibleMaxDbm),
    Text("limits_file", &Record::limitsFile),
    Text("limits_sha256", &Record::limitsSha256),
    Text("verdict", &Record::verdict, true),
    Text("reasons", &Record::reasons),
};
const std::size_t RecordColumnCount = sizeof RecordColumns / sizeof RecordColumns[0];

// The codes themselves must not contain a comma, or SplitReasons would not give the same list
// back.
std::string JoinReasons(const std::vector<std::string> &codes)
{
    std::string joined;
    for (const std::string &code : codes)
        joined += (joined.empty() ? "" : ",") + code;
    return joined;
}

// For "below_min,imbalance" the first comma is at 9, giving "below_min" and a new start of 10; no
// further comma is found, so the rest up to 19 is "imbalance" and the start of 20 ends the loop.
// An empty text gives no codes.
std::vector<std::string> SplitReasons(const std::string &joined)
{
    std::vector<std::string> codes;
    std::size_t start = 0;
    while (start < joined.size()) {
        const std::size_t comma = joined.find(',', start);
        const std::size_t end = comma == std::string::npos ? joined.size() : comma;
        codes.push_back(joined.substr(start, end - start));
        start = end + 1;
    }
    return codes;
}

// Reports the first bad field in column order. Empty fields pass, even required ones, and a text
// of exactly MaxFieldBytes is still accepted.
std::string CheckFields(const Record &record)
{
    for (std::size_t i = 0; i < RecordColumnCount; ++i) {
        const Column &column = RecordColumns[i];
        // Integer columns have a null `text` pointer, which must not be applied to the record
        // below.
        if (column.type != ColumnType::Text)
            continue;
        const std::string &value = record.*column.text;
        if (value.size() > MaxFieldBytes)
            return std::string(column.name) + " is " + std::to_string(value.size()) + " bytes, over the " +
                   std::to_string(MaxFieldBytes) + " a record field may hold";
        if (!IsUtf8(value))
            return std::string(column.name) + " is not UTF-8 text";
    }
    return {};
}

} // namespace station::log
