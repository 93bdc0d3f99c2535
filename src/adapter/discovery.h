#ifndef QUENTAR_DISCOVERY_H
#define QUENTAR_DISCOVERY_H

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace quentar {

constexpr std::int32_t NoAdapter = -2;

// The beginning of every listed name of this device id of vendor 0x168C; returns its length.
int NamePattern(std::uint16_t deviceId, char (&pattern)[32]);

// Has the system list every MS-DOS device name into DosDeviceList. False when it cannot.
bool ListDevices();

// Opens the listed device `name` (of `length` characters) as discovery does; INVALID_HANDLE_VALUE
// when it does not open or its path would not fit.
HANDLE OpenListedDevice(const char *name, std::size_t length);

// Opens the first listed device of vendor 0x168C with this device id. 1 when opened, else 0.
int OpenAdapter(std::uint16_t deviceId, HANDLE *adapter);

// Index into SupportedDeviceIds of the first device that opens, or NoAdapter.
std::int32_t FindAdapter(HANDLE *adapter);

} // namespace quentar

#endif
