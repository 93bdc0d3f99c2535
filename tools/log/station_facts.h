// What a record takes from the station itself: the time, its offset from UTC, the host name, a
// fresh UUID and where the outbox lives by default. Each build asks its own system.
#ifndef QUENTAR_TOOLS_LOG_STATION_FACTS_H
#define QUENTAR_TOOLS_LOG_STATION_FACTS_H

#include <cstdint>
#include <string>

namespace station::log {

// Now in UTC, ISO 8601 with milliseconds: "2026-12-18T21:21:13.123Z".
std::string NowUtc();

// The station's offset from UTC now, in minutes (east positive: +60 for Central European Time).
std::int64_t UtcOffsetMinutes();

std::string HostName();

// A random (version 4) UUID in lower case, from the system's random source.
std::string NewUuid();

// The outbox file beside the program: quentar-outbox.db in the program's folder.
std::string DefaultOutboxPath();

// Formats 16 random bytes as a version 4 UUID.
std::string UuidFromBytes(const unsigned char (&bytes)[16]);

// Formats a time in milliseconds since 1970 (UTC) as NowUtc does.
std::string UtcText(std::int64_t millisecondsSinceEpoch);

} // namespace station::log

#endif
