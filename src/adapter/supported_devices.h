// The Atheros devices served, in the order discovery tries them, each with the procedure that
// measures it. Adding a device is one row here.
#ifndef QUENTAR_SUPPORTED_DEVICES_H
#define QUENTAR_SUPPORTED_DEVICES_H

#include <cstdint>

namespace quentar {

// How a device is measured; the measurement maps each to its sampling procedure. Named rather than
// pointed to, so discovery (and the station program's survey, which measures nothing) needs no
// measurement code.
enum class Procedure { ByAntennaOid, BothChains, Chain0AfterSelection };

struct SupportedDevice {
    std::uint16_t deviceId;
    Procedure procedure;
};

// The position of a row is the index FindAdapter returns.
constexpr SupportedDevice SupportedDeviceIds[] = {
    {0x001C, Procedure::ByAntennaOid},
    {0x002A, Procedure::BothChains},
    {0x002B, Procedure::Chain0AfterSelection},
};
constexpr std::int32_t SupportedDeviceCount = sizeof SupportedDeviceIds / sizeof SupportedDeviceIds[0];

} // namespace quentar

#endif
