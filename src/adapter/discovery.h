#ifndef QUENTAR_DISCOVERY_H
#define QUENTAR_DISCOVERY_H

#include <cstdint>

#include "platform/platform.h"

namespace quentar {

constexpr std::int32_t NoAdapter = -2;

// Opens the first listed device of vendor 0x168C with this device id. 1 when opened, else 0.
int OpenAdapter(std::uint16_t deviceId, HANDLE *adapter);

// Index into SupportedDeviceIds of the first device that opens, or NoAdapter.
std::int32_t FindAdapter(HANDLE *adapter);

} // namespace quentar

#endif
