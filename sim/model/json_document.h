// Turning a scenario file into a JSON document, for the simulated machine and the Windows-side
// wireless LAN double alike: only a regular file of bounded size is read (a FIFO would hang the
// reader, /dev/zero would grow it without end), every fault of the JSON library becomes a refusal
// (a number out of range included), and a key given twice in one object is refused rather than
// one of its values silently winning.
#ifndef QUENTAR_SIM_JSON_DOCUMENT_H
#define QUENTAR_SIM_JSON_DOCUMENT_H

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/model/json_reader.h"

namespace scenario_json {

constexpr std::uintmax_t MaxFileBytes = 16u * 1024u * 1024u;

// The whole text of `path`, or a reason after the path ("is a folder, not a file").
inline bool ReadFileText(const std::string &path, std::string *text, std::string *reason)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
        *reason = "is a folder, not a file";
        return false;
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        *reason = "is not a regular file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *reason = "cannot be read";
        return false;
    }
    // Read by pieces: a file past the limit (or growing while read) stops the reading there.
    std::string read;
    char piece[64 * 1024];
    while (file.read(piece, sizeof piece) || file.gcount() > 0) {
        read.append(piece, static_cast<std::size_t>(file.gcount()));
        if (read.size() > MaxFileBytes) {
            *reason = "larger than " + std::to_string(MaxFileBytes / (1024 * 1024)) + " MiB";
            return false;
        }
    }
    if (file.bad()) {
        *reason = "cannot be read";
        return false;
    }
    *text = std::move(read);
    return true;
}

struct ParseFault {
    std::optional<std::size_t> byte; // where the text stops being JSON, when the JSON library knows
    std::string pointer;             // otherwise where in the document ("" is the whole document)
    std::string reason;
};

namespace detail {

// The reason of a JSON library exception without its "[json.exception.kind.N] " prefix, nor the
// "parse error at line L, column C: " that the caller gives in a form of its own.
inline std::string ReasonOf(const nlohmann::json::exception &e)
{
    std::string text = e.what();
    const std::size_t prefix = text.find("] ");
    if (prefix != std::string::npos)
        text = text.substr(prefix + 2);
    const std::size_t column = text.find("column ");
    const std::size_t colon = column == std::string::npos ? column : text.find(": ", column);
    return colon == std::string::npos ? text : text.substr(colon + 2);
}

// Follows the parser's events to find the first key given twice, with its place as a JSON pointer.
class DuplicateKeys {
public:
    bool Found() const { return found_; }
    const std::string &Pointer() const { return pointer_; }
    const std::string &Key() const { return key_; }

    void Event(nlohmann::json::parse_event_t event, const nlohmann::json &parsed)
    {
        using Event = nlohmann::json::parse_event_t;
        switch (event) {
        case Event::object_start:
        case Event::array_start:
            Element();
            frames_.push_back(Frame{event == Event::object_start, {}, {}, 0});
            break;
        case Event::object_end:
        case Event::array_end:
            frames_.pop_back();
            break;
        case Event::key:
            Key(parsed.get<std::string>());
            break;
        case Event::value:
            Element();
            break;
        }
    }

private:
    struct Frame {
        bool object;
        std::set<std::string> keys;
        std::string key;  // in an object, the key whose value is being read
        std::size_t next; // in an array, the index of the next element
    };

    void Element()
    {
        if (!frames_.empty() && !frames_.back().object)
            ++frames_.back().next;
    }

    void Key(const std::string &key)
    {
        Frame &frame = frames_.back();
        frame.key = key;
        if (frame.keys.insert(key).second || found_)
            return;
        found_ = true;
        key_ = key;
        for (const Frame &each : frames_)
            pointer_ = each.object ? Reader::Child(pointer_, each.key) : Reader::Child(pointer_, each.next - 1);
    }

    std::vector<Frame> frames_;
    bool found_ = false;
    std::string pointer_;
    std::string key_;
};

} // namespace detail

inline bool Parse(const std::string &text, nlohmann::json *document, ParseFault *fault)
{
    detail::DuplicateKeys duplicates;
    try {
        *document = nlohmann::json::parse(text, [&duplicates](int, nlohmann::json::parse_event_t event,
                                                               nlohmann::json &parsed) {
            duplicates.Event(event, parsed);
            return true;
        });
    } catch (const nlohmann::json::parse_error &e) {
        *fault = ParseFault{e.byte == 0 ? 0 : e.byte - 1, "", detail::ReasonOf(e)};
        return false;
    } catch (const nlohmann::json::exception &e) {
        *fault = ParseFault{std::nullopt, "", detail::ReasonOf(e)};
        return false;
    }
    if (duplicates.Found()) {
        *fault = ParseFault{std::nullopt, duplicates.Pointer(), "the key \"" + duplicates.Key() + "\" is given twice"};
        return false;
    }
    return true;
}

} // namespace scenario_json

#endif
