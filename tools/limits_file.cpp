/*
 * Reads the limits of `check` from a JSON file and tests whether a set of limits makes sense as a
 * whole. ReadLimitsFile takes the bytes into memory once, parses them while DuplicateKeys watches
 * the keys, and hands the document to ReadLimits, which fills in the values given through Dbm and
 * ReadAntenna. These helpers return false at the first fault and leave its place and reason in the
 * shared Reader, from which ReadLimitsFile builds the message. ConsistentLimits is a separate
 * step, since a file may give only some of the limits.
 */
#include "limits_file.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <vector>

#include "json_reader.h"
#include "sha256.h"

namespace station {

namespace {

using scenario_json::json;
using scenario_json::Reader;

// The range of int32 held in 64 bits, so that a number outside it is refused while still wide and
// the cast in Dbm cannot change a value.
constexpr std::int64_t DbmLow = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t DbmHigh = std::numeric_limits<std::int32_t>::max();

// An absent key counts as success and leaves `out` as it was, so a caller can tell a limit that
// was not given from one that is 0.
bool Dbm(Reader &reader, const json &object, const std::string &at, const char *key, std::optional<std::int32_t> *out)
{
    if (!object.contains(key))
        return true;
    std::int64_t value = 0;
    if (!reader.Integer(object[key], Reader::Child(at, key), DbmLow, DbmHigh, &value))
        return false;
    *out = static_cast<std::int32_t>(value);
    return true;
}

bool ReadAntenna(Reader &reader, const json &document, const char *key, AntennaLimits *out)
{
    // The document is const, and operator[] on a const object requires the key to exist, so this
    // test has to come first.
    if (!document.contains(key))
        return true;
    const std::string at = Reader::Child("", key);
    const json &object = document[key];
    return reader.Object(object, at, {"min_dbm", "max_dbm"}) && Dbm(reader, object, at, "min_dbm", &out->minDbm) &&
           Dbm(reader, object, at, "max_dbm", &out->maxDbm);
}

bool ReadLimits(Reader &reader, const json &document, Limits *limits)
{
    if (!reader.Object(document, "",
                       {"description", "min_dbm", "max_dbm", "max_imbalance_db", "plausible_min_dbm",
                        "plausible_max_dbm", "antenna_0", "antenna_1"}))
        return false;
    // Only checked to be a string and then dropped; it has no effect on the limits.
    std::string description;
    if (document.contains("description") && !reader.String(document["description"], "/description", &description))
        return false;
    if (!Dbm(reader, document, "", "min_dbm", &limits->minDbm) || !Dbm(reader, document, "", "max_dbm", &limits->maxDbm))
        return false;
    if (document.contains("max_imbalance_db")) {
        std::int64_t value = 0;
        if (!reader.Integer(document["max_imbalance_db"], "/max_imbalance_db", 0, MaxImbalanceDb, &value))
            return false;
        limits->maxImbalanceDb = value;
    }
    // The two window bounds are plain integers that hold a value beforehand, so each is read into
    // an optional first and copied only when the file gives it.
    for (const auto &[key, out] : {std::pair<const char *, std::int32_t *>{"plausible_min_dbm", &limits->plausibleMinDbm},
                                   {"plausible_max_dbm", &limits->plausibleMaxDbm}}) {
        std::optional<std::int32_t> value;
        if (!Dbm(reader, document, "", key, &value))
            return false;
        if (value)
            *out = *value;
    }
    return ReadAntenna(reader, document, "antenna_0", &limits->antennas[0]) &&
           ReadAntenna(reader, document, "antenna_1", &limits->antennas[1]);
}

std::string LineAndColumn(const std::string &text, std::size_t byte)
{
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        column = text[i] == '\n' ? 1 : column + 1;
        line += text[i] == '\n' ? 1 : 0;
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// The JSON library's text without its "[json.exception.parse_error.101] parse error at ...: " head.
std::string ReasonOf(const json::exception &e)
{
    std::string reason = e.what();
    const std::size_t head = reason.find("] ");
    if (head != std::string::npos)
        reason = reason.substr(head + 2);
    const std::size_t column = reason.find("column ");
    const std::size_t colon = column == std::string::npos ? column : reason.find(": ", column);
    return colon == std::string::npos ? reason : reason.substr(colon + 2);
}

// The keys of each open object, so that a key given twice (of which the JSON library would keep
// only the last) is refused with its place.
class DuplicateKeys {
public:
    // Called by the parser for each event. An object's keys live in one entry of `open_` from its
    // start to its end, so the same key in two different objects is no duplicate. It returns true
    // throughout, which keeps every value in the document.
    bool operator()(int, json::parse_event_t event, json &parsed)
    {
        if (event == json::parse_event_t::object_start) {
            open_.push_back({});
        } else if (event == json::parse_event_t::object_end && !open_.empty()) {
            open_.pop_back();
        } else if (event == json::parse_event_t::key && !open_.empty()) {
            const std::string key = parsed.get<std::string>();
            // A failed insert means the key was seen before in this object; only the first
            // duplicate is reported.
            if (!open_.back().keys.insert(key).second && found_.empty()) {
                // The last key of each enclosing object is the one whose value is being read, so
                // joined they give the path. With min_dbm twice inside antenna_0, `open_[0].last`
                // is antenna_0 and the place becomes /antenna_0/min_dbm.
                for (std::size_t i = 0; i + 1 < open_.size(); ++i)
                    found_ = Reader::Child(found_, open_[i].last);
                found_ = Reader::Child(found_, key) + ": the key \"" + key + "\" is given twice";
            }
            open_.back().last = key;
        }
        return true;
    }
    const std::string &Found() const { return found_; }

private:
    struct Open {
        std::set<std::string> keys;
        std::string last;
    };
    std::vector<Open> open_;
    std::string found_;
};

} // namespace

bool ReadLimitsFile(const std::string &path, Limits *limits, LimitsFile *file, std::string *error)
{
    std::error_code unused;
    if (!std::filesystem::is_regular_file(path, unused)) {
        *error = path + ": " + (std::filesystem::exists(path, unused) ? "not a regular file" : "no such file");
        return false;
    }
    std::ifstream stream(path, std::ios::binary);
    // One byte more than allowed, so that a file over the limit shows by its size without being
    // read whole.
    std::string text(LimitsFileCapacity + 1, '\0');
    stream.read(&text[0], static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets both the fail and the end-of-file state, which is the
    // normal case; only a failure without end of file is an error.
    if (stream.bad() || (!stream && !stream.eof())) {
        *error = path + ": cannot be read";
        return false;
    }
    text.resize(static_cast<std::size_t>(stream.gcount()));
    if (text.size() > LimitsFileCapacity) {
        *error = path + ": larger than " + std::to_string(LimitsFileCapacity / 1024) + " KiB, not a limits file";
        return false;
    }

    DuplicateKeys duplicates;
    json document;
    // The parse_error handler must stand before the one for its base class. Its `byte` counts from
    // 1, hence the subtraction, and 0 is kept apart because the unsigned value would wrap round.
    try {
        // The parser takes its callback by value; std::ref makes it work on this object, so that
        // Found() sees the result.
        document = json::parse(text, std::ref(duplicates));
    } catch (const json::parse_error &e) {
        *error = path + ":" + LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1) + ": " + ReasonOf(e);
        return false;
    } catch (const json::exception &e) {
        *error = path + ": (the whole file): " + ReasonOf(e);
        return false;
    }
    if (!duplicates.Found().empty()) {
        *error = path + ": " + duplicates.Found();
        return false;
    }
    Reader reader;
    if (!ReadLimits(reader, document, limits)) {
        const scenario_json::Fault &fault = reader.Failure();
        *error = path + ": " + (fault.pointer.empty() ? "(the whole file)" : fault.pointer) + ": " + fault.reason;
        return false;
    }
    file->path = path;
    // Taken over the very bytes that were parsed, read in binary mode, so the hash in a record
    // belongs to the limits that judged it even if the file changes later.
    file->sha256 = Sha256Hex(text);
    if (file->sha256.empty()) {
        *error = path + ": its SHA-256 cannot be computed";
        return false;
    }
    return true;
}

// Bounds that are equal pass, since one reading can still meet them: a minimum and maximum of -50
// dBm are consistent, -50 and -60 are not. The maximum is optional, the minimum is required for
// both antennas.
bool ConsistentLimits(const Limits &limits, std::string *error)
{
    if (limits.plausibleMinDbm > limits.plausibleMaxDbm) {
        *error = "the plausible window " + std::to_string(limits.plausibleMinDbm) + " to " +
                 std::to_string(limits.plausibleMaxDbm) + " dBm is empty";
        return false;
    }
    for (const int antenna : {0, 1}) {
        const AntennaLimits own = limits.Of(antenna);
        if (!own.minDbm) {
            *error = "--min is required (or min_dbm in a --limits file): antenna " + std::to_string(antenna) +
                     " has no minimum level";
            return false;
        }
        if (own.maxDbm && *own.minDbm > *own.maxDbm) {
            *error = "antenna " + std::to_string(antenna) + ": the minimum " + std::to_string(*own.minDbm) +
                     " dBm is above the maximum " + std::to_string(*own.maxDbm) + " dBm";
            return false;
        }
    }
    return true;
}

} // namespace station
