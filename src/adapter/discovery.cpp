/*
 * Finds the adapter by its name in the system's list of MS-DOS device names and opens it.
 * FindAdapter goes through SupportedDeviceIds in order and calls OpenAdapter for each row; that
 * has ListDevices refill DosDeviceList, walks it with NextListedName and hands each name with the
 * right beginning to OpenListedDevice. Listed names are pointers into the shared DosDeviceList, so
 * they hold only until the next ListDevices.
 */
#include "src/adapter/discovery.h"

#include <cstdio>
#include <cstring>

#include "src/adapter/supported_devices.h"
#include "src/module/buffers.h"

namespace quentar {

namespace {

constexpr std::uint16_t VendorId = 0x168C;
// The vendor's part of every name, then the device id in four hexadecimal digits.
#define QUENTAR_VENDOR_PATTERN_FORMAT "PCI#VEN_%04X&DEV_"
constexpr char VendorPatternFormat[] = QUENTAR_VENDOR_PATTERN_FORMAT;
constexpr char NamePatternFormat[] = QUENTAR_VENDOR_PATTERN_FORMAT "%04X";
#undef QUENTAR_VENDOR_PATTERN_FORMAT
constexpr std::size_t DeviceIdDigits = 4;
constexpr char DevicePrefix[] = "\\\\.\\";
constexpr std::size_t DevicePrefixLength = sizeof DevicePrefix - 1;
// Counts the closing NUL: after the four characters of the prefix, a name may have at most 255.
constexpr std::size_t PathCapacity = 260;
// One less than the buffer, as the system asks for the room of the list's closing NUL.
constexpr DWORD DosDeviceListCapacity = sizeof DosDeviceList - 1;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Upper case only, as %04X writes the patterns; a lower-case digit gives -1.
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Device 0x001C gives "PCI#VEN_168C&DEV_001C", 21 characters, which fits the 32 with its NUL.
int NamePattern(std::uint16_t deviceId, char (&pattern)[32])
{
    return std::snprintf(pattern, sizeof pattern, NamePatternFormat, VendorId, deviceId);
}

bool ListDevices()
{
    return QueryDosDeviceA(nullptr, DosDeviceList, DosDeviceListCapacity) != 0;
}

bool NextListedName(DeviceListCursor *cursor, ListedName *name)
{
    const std::size_t offset = cursor->offset;
    if (offset >= sizeof DosDeviceList || DosDeviceList[offset] == '\0')
        return false;
    const std::size_t room = sizeof DosDeviceList - offset;
    const std::size_t length = strnlen(DosDeviceList + offset, room);
    // No NUL in the rest of the buffer: the name is cut off, so it is not handed out.
    if (length == room)
        return false;
    name->text = DosDeviceList + offset;
    name->length = length;
    // Steps over the closing NUL: a name of 21 characters at offset 0 leaves the cursor at 22.
    cursor->offset = offset + length + 1;
    return true;
}

bool VendorDeviceIdOf(const ListedName &name, std::uint16_t *deviceId)
{
    char vendor[32];
    const std::size_t vendorLength =
        static_cast<std::size_t>(std::snprintf(vendor, sizeof vendor, VendorPatternFormat, VendorId));
    // The length is tested first so that neither memcmp nor the digit loop reads beyond the name.
    if (name.length < vendorLength + DeviceIdDigits || std::memcmp(name.text, vendor, vendorLength) != 0)
        return false;
    unsigned id = 0;
    for (std::size_t i = vendorLength; i < vendorLength + DeviceIdDigits; ++i) {
        const int digit = HexDigit(name.text[i]);
        if (digit < 0)
            return false;
        // Each digit moves the earlier ones up four bits: 0, 0, 2, A becomes 0x002A.
        id = id << 4 | static_cast<unsigned>(digit);
    }
    *deviceId = static_cast<std::uint16_t>(id);
    return true;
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

    // On this path *adapter keeps the caller's value; FindAdapter has already set it to
    // INVALID_HANDLE_VALUE.
    if (!ListDevices()) {
        platform::PrintError("error: Query device list\n");
        return 0;
    }
    *adapter = INVALID_HANDLE_VALUE;

    DeviceListCursor cursor;
    for (ListedName name; NextListedName(&cursor, &name);) {
        const bool matches = name.length >= static_cast<std::size_t>(patternLength) &&
                             std::memcmp(name.text, pattern, patternLength) == 0;
        if (matches) {
            *adapter = OpenListedDevice(name.text, name.length);
            // A matching name that does not open does not end the walk, since a later one may.
            if (*adapter != INVALID_HANDLE_VALUE)
                return 1;
        }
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
