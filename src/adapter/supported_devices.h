// The Atheros devices served, in the order discovery tries them, each with the procedure that
// measures it. Adding a device is one row here.
#ifndef QUENTAR_SUPPORTED_DEVICES_H
#define QUENTAR_SUPPORTED_DEVICES_H

#include <cstdint>

#include "platform/platform.h"

namespace quentar {

using MeasureProcedure = std::int32_t (*)(HANDLE adapter, std::uint16_t antenna);

// Defined with the measurement; each samples RSSI_SAMPLES times and returns the value for `antenna`.
std::int32_t MeasureByAntennaOid(HANDLE adapter, std::uint16_t antenna);
std::int32_t MeasureBothChains(HANDLE adapter, std::uint16_t antenna);
std::int32_t MeasureChain0AfterSelection(HANDLE adapter, std::uint16_t antenna);

struct SupportedDevice {
    std::uint16_t deviceId;
    MeasureProcedure measure;
};

// The position of a row is the index FindAdapter returns.
constexpr SupportedDevice SupportedDeviceIds[] = {
    {0x001C, MeasureByAntennaOid},
    {0x002A, MeasureBothChains},
    {0x002B, MeasureChain0AfterSelection},
};
constexpr std::int32_t SupportedDeviceCount = sizeof SupportedDeviceIds / sizeof SupportedDeviceIds[0];

} // namespace quentar

#endif
