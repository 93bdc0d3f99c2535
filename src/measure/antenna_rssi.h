#ifndef QUENTAR_ANTENNA_RSSI_H
#define QUENTAR_ANTENNA_RSSI_H

#include <cstdint>

#include "adapter/driver_interface.h"
#include "adapter/supported_devices.h"

namespace quentar {

constexpr int RSSI_SAMPLES = 15;
constexpr std::int32_t RSSI_OFFSET = -96;

// What each procedure asks of the driver: whether it selects the antenna first, and the query it
// samples with its answer's size. The station program's driver probe asks the same.
struct SampleQuery {
    std::uint32_t oid;
    std::uint32_t length;
};

constexpr bool SelectsAntenna(Procedure procedure)
{
    return procedure != Procedure::BothChains;
}

constexpr SampleQuery SampleQueryOf(Procedure procedure)
{
    return procedure == Procedure::ByAntennaOid ? SampleQuery{OID_VENDOR_ANTENNA_RSSI, sizeof(std::int32_t)}
                                                : SampleQuery{OID_VENDOR_RX_STATS, sizeof(VENDOR_RX_STATS)};
}

// The value GetAntRSSI gives when every query fails and leaves its buffer zeroed: by antenna OID the
// offset starts the sum of fifteen zeros; from the receive statistics each sample is the offset.
constexpr std::int32_t ValueWhenEveryQueryFails(Procedure procedure)
{
    return procedure == Procedure::ByAntennaOid ? RSSI_OFFSET / RSSI_SAMPLES : RSSI_OFFSET;
}

} // namespace quentar

#endif
