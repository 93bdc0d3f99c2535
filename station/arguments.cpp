/*
 * Builds the checks for command-line values. Each rule is a function that returns an empty string
 * to accept the text or a message to refuse it, and is created once, on first use, so the returned
 * reference stays valid.
 */
#include "station/arguments.h"

#include <string>

#include "src/wlan/command.h"

namespace station {

const cli::Rule &Decimal()
{
    static const cli::Rule rule{
        [](std::string &text) -> std::string {
            // The number of sign characters, 0 or 1, and so the index of the first digit. A text
            // no longer than that, empty or a lone minus, has no digits and is refused.
            const std::size_t digits = text.rfind('-', 0) == 0 ? 1 : 0;
            if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos)
                return "\"" + text + "\" is not a decimal integer";
            const std::size_t first = text.find_first_not_of('0', digits);
            const std::string magnitude = first == std::string::npos ? "0" : text.substr(first);
            // Rewrites the text in place for the parser that follows: "-007" becomes "-7", "010"
            // becomes "10", and "-0" becomes "0" because zero drops its sign.
            text = (digits == 1 && magnitude != "0" ? "-" : "") + magnitude;
            return {};
        },
        "", "DECIMAL"};
    return rule;
}

const cli::Rule &NonEmpty()
{
    static const cli::Rule rule{
        [](std::string &text) -> std::string { return text.empty() ? "the value is empty" : ""; }, "", "NONEMPTY"};
    return rule;
}

const cli::Rule &NetworkName()
{
    static const cli::Rule rule{
        [](std::string &text) -> std::string {
            if (text.empty())
                return "a network name cannot be empty";
            // The limit counts bytes, not characters, so a name in UTF-8 may reach it with fewer
            // than 32 letters.
            if (text.size() > DOT11_SSID_MAX_LENGTH)
                return "a network name has at most " + std::to_string(DOT11_SSID_MAX_LENGTH) + " bytes, \"" + text +
                       "\" has " + std::to_string(text.size());
            return {};
        },
        "", "SSID"};
    return rule;
}

} // namespace station
