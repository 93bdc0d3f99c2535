// The station's facts on Linux.
#include "station_facts.h"

#include <sys/random.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <string>

namespace station::log {

std::int64_t UtcOffsetMinutes()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC and includes daylight saving in force now: 7200 gives
    // 120.
    return local.tm_gmtoff / 60;
}

std::string HostName()
{
    // Zeroed, with the last byte held back from gethostname, so the name ends in a null even if it
    // is cut short.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return "unknown";
    return name;
}

std::string NewUuid()
{
    unsigned char bytes[16];
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal; the loop asks
    // again for the rest.
    while (got < sizeof bytes) {
        const ssize_t read = getrandom(bytes + got, sizeof bytes - got, 0);
        if (read > 0)
            got += static_cast<std::size_t>(read);
    }
    return UuidFromBytes(bytes);
}

std::string DefaultOutboxPath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "quentar-outbox.db";
    // readlink writes no terminator, so the length bounds the string.
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1) + "quentar-outbox.db";
}

} // namespace station::log
