#ifndef QUENTAR_DISCOVERY_H
#define QUENTAR_DISCOVERY_H

#include <cstddef>
#include <cstdint>

#include "src/platform/platform.h"

namespace quentar {

constexpr std::int32_t NoAdapter = -2;

// The beginning of every listed name of this device id of vendor 0x168C; returns its length.
int NamePattern(std::uint16_t deviceId, char (&pattern)[32]);

// Has the system list every MS-DOS device name into DosDeviceList. False when it cannot.
bool ListDevices();

// One name of DosDeviceList, not NUL-terminated for the reader's purposes: `length` characters.
struct ListedName {
    const char *text = nullptr;
    std::size_t length = 0;
};

// Where a walk of DosDeviceList stands. The walk is bounded by the buffer: a name without its
// closing NUL ends it, as does the empty name that closes the list.
struct DeviceListCursor {
    std::size_t offset = 0;
};

// The next listed name, or false at the end of the list.
bool NextListedName(DeviceListCursor *cursor, ListedName *name);

// The device id of vendor 0x168C that a listed name is of (its pattern, whatever follows), or false
// for a name of another vendor or none.
bool VendorDeviceIdOf(const ListedName &name, std::uint16_t *deviceId);

// Opens the listed device `name` (of `length` characters) as discovery does; INVALID_HANDLE_VALUE
// when it does not open or its path would not fit.
HANDLE OpenListedDevice(const char *name, std::size_t length);

// Opens the first listed device of vendor 0x168C with this device id. 1 when opened, else 0.
int OpenAdapter(std::uint16_t deviceId, HANDLE *adapter);

// Index into SupportedDeviceIds of the first device that opens, or NoAdapter.
std::int32_t FindAdapter(HANDLE *adapter);

} // namespace quentar

#endif
