#include "adapter/discovery.h"

#include <cstdio>
#include <cstring>

#include "adapter/supported_devices.h"
#include "frame/buffers.h"

namespace quentar {

namespace {

constexpr std::uint16_t VendorId = 0x168C;
constexpr char NamePatternFormat[] = "PCI#VEN_%04X&DEV_%04X";
constexpr char DevicePrefix[] = "\\\\.\\";
constexpr std::size_t DevicePrefixLength = sizeof DevicePrefix - 1;
constexpr std::size_t PathCapacity = 260;
// One less than the buffer, as the system asks for the room of the list's closing NUL.
constexpr DWORD DosDeviceListCapacity = sizeof DosDeviceList - 1;

} // namespace

int NamePattern(std::uint16_t deviceId, char (&pattern)[32])
{
    return std::snprintf(pattern, sizeof pattern, NamePatternFormat, VendorId, deviceId);
}

bool ListDevices()
{
    return QueryDosDeviceA(nullptr, DosDeviceList, DosDeviceListCapacity) != 0;
}

HANDLE OpenListedDevice(const char *name, std::size_t length)
{
    if (DevicePrefixLength + length >= PathCapacity)
        return INVALID_HANDLE_VALUE;
    char path[PathCapacity];
    std::memcpy(path, DevicePrefix, DevicePrefixLength);
    std::memcpy(path + DevicePrefixLength, name, length);
    path[DevicePrefixLength + length] = '\0';
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_READONLY, nullptr);
}

int OpenAdapter(std::uint16_t deviceId, HANDLE *adapter)
{
    char pattern[32];
    const int patternLength = NamePattern(deviceId, pattern);

    if (!ListDevices()) {
        platform::PrintError("error: Query device list\n");
        return 0;
    }
    *adapter = INVALID_HANDLE_VALUE;

    // Bounded by the buffer, so a list without its closing empty name ends at the buffer's end.
    std::size_t offset = 0;
    while (offset < sizeof DosDeviceList && DosDeviceList[offset] != '\0') {
        const char *name = DosDeviceList + offset;
        const std::size_t room = sizeof DosDeviceList - offset;
        const std::size_t length = strnlen(name, room);
        if (length == room)
            break;

        const bool matches = length >= static_cast<std::size_t>(patternLength) &&
                             std::memcmp(name, pattern, patternLength) == 0;
        if (matches) {
            *adapter = OpenListedDevice(name, length);
            if (*adapter != INVALID_HANDLE_VALUE)
                return 1;
        }
        offset += length + 1;
    }
    return 0;
}

std::int32_t FindAdapter(HANDLE *adapter)
{
    *adapter = INVALID_HANDLE_VALUE;
    std::int32_t index = 0;
    for (const SupportedDevice &device : SupportedDeviceIds) {
        if (OpenAdapter(device.deviceId, adapter) == 1)
            return index;
        ++index;
    }
    return NoAdapter;
}

} // namespace quentar
