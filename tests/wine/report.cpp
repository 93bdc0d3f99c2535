/*
 * Gathers the outcome of checks by case and turns the totals into an exit status. Equal and Hex
 * put their values into words and hand them to Expect, which collects failures in the Case; its
 * destructor then adds the case to one of three counters. FinishReport reads those counters, so
 * every Case must have ended before it is called.
 */
#include "tests/wine/report.h"

#include <cstdio>

namespace {

int passed = 0;
int failed = 0;
int gaps = 0;

// The file's own name: the build's source paths say nothing a reader needs.
const char *BaseName(const char *path)
{
    // Points into `path` without copying: "a/b\\c.cpp" gives "c.cpp", and a path without
    // separators comes back whole.
    const char *name = path;
    for (const char *at = path; *at != '\0'; ++at) {
        if (*at == '/' || *at == '\\')
            name = at + 1;
    }
    return name;
}

} // namespace

Case::~Case()
{
    // A known gap whose checks all hold counts as passed, as does a case that made no check.
    if (failures_.empty()) {
        ++passed;
        return;
    }
    if (knownGap_) {
        ++gaps;
        std::printf("KNOWN GAP %s:%s\n", name_.c_str(), failures_.c_str());
        std::fflush(stdout);
        return;
    }
    ++failed;
    std::printf("FAIL %s:%s\n", name_.c_str(), failures_.c_str());
    std::fflush(stdout);
}

void Case::Expect(bool holds, const std::string &what, const std::string &expected, const std::string &got,
                  const char *file, int line)
{
    // Appends rather than stops, so one case reports all its failed checks on a single line.
    if (!holds)
        failures_ += " " + what + ": expected " + expected + ", got " + got + " (" + BaseName(file) + ":" +
                     std::to_string(line) + ");";
}

void Case::Equal(const std::string &what, long long expected, long long got, const char *file, int line)
{
    Expect(expected == got, what, std::to_string(expected), std::to_string(got), file, line);
}

void Case::Equal(const std::string &what, const std::string &expected, const std::string &got, const char *file,
                 int line)
{
    // The raw strings are compared; Visible shapes only the message.
    Expect(expected == got, what, "\"" + Visible(expected) + "\"", "\"" + Visible(got) + "\"", file, line);
}

void Case::Hex(const std::string &what, std::uint32_t expected, std::uint32_t got, const char *file, int line)
{
    char e[16], g[16];
    std::snprintf(e, sizeof e, "0x%08X", static_cast<unsigned>(expected));
    std::snprintf(g, sizeof g, "0x%08X", static_cast<unsigned>(got));
    Expect(expected == got, what, e, g, file, line);
}

int FinishReport()
{
    if (gaps > 0)
        std::printf("%d known gaps\n", gaps);
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    // A run in which nothing passed fails as well. Known gaps do not count against it: 12 passed,
    // 0 failed and 3 gaps give 0, but 3 gaps alone give 1.
    return failed == 0 && passed > 0 ? 0 : 1;
}

std::string HexBytes(const void *bytes, std::size_t count)
{
    std::string text;
    const auto *b = static_cast<const unsigned char *>(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        // Exactly a space, two digits and the closing zero. Bytes 0x0a and 0xff become "0a ff".
        char two[4];
        std::snprintf(two, sizeof two, i == 0 ? "%02x" : " %02x", b[i]);
        text += two;
    }
    return text;
}

std::string Visible(const std::string &text)
{
    std::string shown;
    // Control characters are tested as unsigned; where char is signed, bytes from 0x80 up would
    // otherwise be negative and be escaped too. A tab becomes \x09.
    for (const char c : text) {
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(c));
            shown += code;
        } else {
            shown += c;
        }
    }
    return shown;
}
