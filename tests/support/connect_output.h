// Reads what one Wlan_Connect or Wlan_Disconnect call wrote on standard output against the lines it
// may write, and against its result: per attempt an optional check ("Invalid GUID %s\n", or
// "check for connection..." with "Connected\n", "Disconnected\n" or no end), the status line
// "Iscconect AP return value: %d\n" agreeing with the check, and after a non-zero status the
// request's optional "Invalid GUID %s\n"; at most three attempts, the result 1 exactly when the
// last status is 0. An empty text means the call wrote nothing.
#ifndef QUENTAR_TESTS_CONNECT_OUTPUT_H
#define QUENTAR_TESTS_CONNECT_OUTPUT_H

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace connect_output {

class Reader {
public:
    // `guidTexts`: what an "Invalid GUID" line may carry; `failures`: the non-zero statuses the
    // wireless LAN side may pass on.
    Reader(const std::string &text, const std::set<std::string> &guidTexts, const std::set<std::uint32_t> &failures)
        : text_(text), guidTexts_(guidTexts), failures_(failures)
    {
    }

    // Empty when the text is one Wlan_Connect's that returned `result`, else what is wrong.
    std::string Connect(int result)
    {
        bool connected = false;
        for (int attempt = 1; attempt <= 3 && !connected; ++attempt) {
            const std::string at = "attempt " + std::to_string(attempt) + ": ";
            enum { None, BadGuid, IsConnected, NotConnected, Cut } check = None;
            if (InvalidGuid())
                check = BadGuid;
            else if (Take("check for connection..."))
                check = Take("Connected\n") ? IsConnected : Take("Disconnected\n") ? NotConnected : Cut;
            std::int64_t status = 0;
            if (!Take("Iscconect AP return value: ") || !Number(&status) || !Take("\n"))
                return at + "no status line at offset " + std::to_string(at_) + Rest();
            const auto code = static_cast<std::uint32_t>(status);
            const bool agrees = check == BadGuid        ? code == 87
                                : check == IsConnected  ? code == 0
                                : check == NotConnected ? code == 1
                                                        : code != 0 && failures_.count(code) != 0;
            if (!agrees)
                return at + "status " + std::to_string(status) + " does not follow its check";
            connected = code == 0;
            if (!connected)
                InvalidGuid();
        }
        if (at_ != text_.size())
            return "more text than three attempts" + Rest();
        if (result != (connected ? 1 : 0))
            return "result " + std::to_string(result) + " against the status lines";
        return "";
    }

    // Empty when the text is one Wlan_Disconnect's.
    std::string Disconnect()
    {
        InvalidGuid();
        return at_ == text_.size() ? "" : "unexpected text" + Rest();
    }

private:
    bool Take(const std::string &token)
    {
        if (text_.compare(at_, token.size(), token) != 0)
            return false;
        at_ += token.size();
        return true;
    }

    bool InvalidGuid()
    {
        const std::size_t start = at_;
        if (!Take("Invalid GUID "))
            return false;
        const std::size_t end = text_.find('\n', at_);
        if (end != std::string::npos && guidTexts_.count(text_.substr(at_, end - at_)) != 0) {
            at_ = end + 1;
            return true;
        }
        at_ = start;
        return false;
    }

    bool Number(std::int64_t *value)
    {
        const std::size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-')
            ++at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        const std::string digits = text_.substr(start, at_ - start);
        if (digits.empty() || digits == "-" || digits.size() > 11)
            return false;
        *value = std::strtoll(digits.c_str(), nullptr, 10);
        return *value >= INT32_MIN && *value <= INT32_MAX;
    }

    std::string Rest() const
    {
        return ": \"" + text_.substr(at_, 60) + "\"";
    }

    const std::string &text_;
    const std::set<std::string> &guidTexts_;
    const std::set<std::uint32_t> &failures_;
    std::size_t at_ = 0;
};

} // namespace connect_output

#endif
