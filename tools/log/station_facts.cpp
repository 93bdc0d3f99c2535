/*
 * Turns raw bytes and clock readings into the text a record holds, with the same result on every
 * system. UuidFromBytes and UtcText depend on their arguments alone; NowUtc passes the system
 * clock to UtcText.
 */
#include "station_facts.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace station::log {

std::string UuidFromBytes(const unsigned char (&bytes)[16])
{
    unsigned char b[16];
    for (int i = 0; i < 16; ++i)
        b[i] = bytes[i];
    // The masks keep the random bits and replace only the fixed ones: 0xFF becomes 0x4F here and
    // 0xBF in byte 8.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    // 32 digits, 4 hyphens and the terminator.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

std::string UtcText(std::int64_t millisecondsSinceEpoch)
{
    // Civil date from days since 1970 (Howard Hinnant's algorithm): no gmtime, whose C runtime forms differ.
    std::int64_t days = millisecondsSinceEpoch / 86400000;
    std::int64_t ms = millisecondsSinceEpoch % 86400000;
    // Division truncates toward zero, so a time before 1970 needs a borrow: -1 ms becomes day -1
    // with 86399999 ms, the last millisecond of 1969.
    if (ms < 0) {
        ms += 86400000;
        --days;
    }
    // Counts from 1 March of year 0, which puts the leap day at the end of a year. Day 0 becomes
    // 719468: era 4, year 369 of it, day 306 of that year.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0. Day 306 gives mp 10, day 1, month 1, and January belongs to
    // the next civil year: 369 + 1600 + 1 = 1970.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return text;
}

std::string NowUtc()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return UtcText(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace station::log
