// The station's facts on Windows.
#include "station_facts.h"

#include <windows.h>
#include <rpc.h>

#include <string>

namespace station::log {

std::int64_t UtcOffsetMinutes()
{
    TIME_ZONE_INFORMATION zone{};
    const DWORD which = GetTimeZoneInformation(&zone);
    // For Central European Summer Time the bias is -60 and the daylight bias another -60; the sum
    // of -120 is negated to +120, east positive.
    LONG bias = zone.Bias; // minutes west of UTC
    if (which == TIME_ZONE_ID_DAYLIGHT)
        bias += zone.DaylightBias;
    else if (which == TIME_ZONE_ID_STANDARD)
        bias += zone.StandardBias;
    return -static_cast<std::int64_t>(bias);
}

std::string HostName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Goes in as the buffer's size and comes back as the name's length without the terminator.
    DWORD size = sizeof name;
    if (!GetComputerNameA(name, &size))
        return "unknown";
    return std::string(name, size);
}

std::string NewUuid()
{
    UUID uuid{};
    UuidCreate(&uuid); // version 4: random
    unsigned char bytes[16];
    // Data1 to Data3 are integers, so the shifts write their high byte first, in the order the
    // text shows: 0x01234567 gives 01 23 45 67. Data4 is a byte array already and is copied as it
    // stands.
    bytes[0] = static_cast<unsigned char>(uuid.Data1 >> 24);
    bytes[1] = static_cast<unsigned char>(uuid.Data1 >> 16);
    bytes[2] = static_cast<unsigned char>(uuid.Data1 >> 8);
    bytes[3] = static_cast<unsigned char>(uuid.Data1);
    bytes[4] = static_cast<unsigned char>(uuid.Data2 >> 8);
    bytes[5] = static_cast<unsigned char>(uuid.Data2);
    bytes[6] = static_cast<unsigned char>(uuid.Data3 >> 8);
    bytes[7] = static_cast<unsigned char>(uuid.Data3);
    for (int i = 0; i < 8; ++i)
        bytes[8 + i] = uuid.Data4[i];
    return UuidFromBytes(bytes);
}

std::string DefaultOutboxPath()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path that does not fit returns the full buffer size, so it counts as a failure too. The
    // bare name is then relative to the current folder.
    if (length == 0 || length >= MAX_PATH)
        return "quentar-outbox.db";
    const std::string program(path, length);
    // Without a separator find_last_of returns npos, and npos + 1 is 0, which leaves the file name
    // alone.
    return program.substr(0, program.find_last_of("\\/") + 1) + "quentar-outbox.db";
}

} // namespace station::log
