// Reading a described machine out of JSON: every value checked for its type and range, unknown
// keys refused (they are usually typos), and the first fault kept with its JSON pointer.
#ifndef QUENTAR_SIM_JSON_READER_H
#define QUENTAR_SIM_JSON_READER_H

#include <cstdint>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace scenario_json {

using nlohmann::json;

struct Fault {
    std::string pointer; // where, as a JSON pointer ("" is the whole document)
    std::string reason;
};

class Reader {
public:
    const Fault &Failure() const { return fault_; }

    bool Fail(const std::string &at, const std::string &reason)
    {
        if (!failed_)
            fault_ = Fault{at, reason};
        failed_ = true;
        return false;
    }

    static std::string Child(const std::string &at, const std::string &key)
    {
        std::string escaped;
        for (const char c : key)
            escaped += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
        return at + "/" + escaped;
    }

    static std::string Child(const std::string &at, std::size_t index) { return at + "/" + std::to_string(index); }

    // An object whose keys are all among `allowed`.
    bool Object(const json &value, const std::string &at, std::initializer_list<const char *> allowed)
    {
        if (!value.is_object())
            return Fail(at, "expected an object");
        for (const auto &item : value.items()) {
            bool known = false;
            for (const char *key : allowed)
                known = known || item.key() == key;
            if (!known)
                return Fail(Child(at, item.key()), "unknown key \"" + item.key() + "\"");
        }
        return true;
    }

    bool Array(const json &value, const std::string &at)
    {
        return value.is_array() || Fail(at, "expected an array");
    }

    bool Integer(const json &value, const std::string &at, std::int64_t min, std::int64_t max, std::int64_t *out)
    {
        const auto range = " from " + std::to_string(min) + " to " + std::to_string(max);
        if (!value.is_number_integer())
            return Fail(at, "expected an integer" + range);
        // A non-negative number reads as unsigned: both ends are checked whichever type it has.
        const bool inRange = value.is_number_unsigned()
                                 ? max >= 0 && value.get<std::uint64_t>() <= static_cast<std::uint64_t>(max) &&
                                       (min <= 0 || value.get<std::uint64_t>() >= static_cast<std::uint64_t>(min))
                                 : value.get<std::int64_t>() >= min && value.get<std::int64_t>() <= max;
        if (!inRange)
            return Fail(at, value.dump() + " is out of range: expected an integer" + range);
        *out = value.get<std::int64_t>();
        return true;
    }

    // An integer, or a string of it in hexadecimal with 0x in front ("0x002A").
    bool Number(const json &value, const std::string &at, std::int64_t min, std::int64_t max, std::int64_t *out)
    {
        if (!value.is_string())
            return Integer(value, at, min, max, out);
        const std::string text = value.get<std::string>();
        const bool hex = text.size() > 2 && text.size() <= 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
                         text.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
        if (!hex)
            return Fail(at, "\"" + text + "\" is not a number (write 42 or \"0x002A\")");
        return Integer(json(std::stoull(text.substr(2), nullptr, 16)), at, min, max, out);
    }

    bool String(const json &value, const std::string &at, std::string *out)
    {
        if (!value.is_string())
            return Fail(at, "expected a string");
        *out = value.get<std::string>();
        return true;
    }

    bool Boolean(const json &value, const std::string &at, bool *out)
    {
        if (!value.is_boolean())
            return Fail(at, "expected true or false");
        *out = value.get<bool>();
        return true;
    }

private:
    bool failed_ = false;
    Fault fault_;
};

} // namespace scenario_json

#endif
