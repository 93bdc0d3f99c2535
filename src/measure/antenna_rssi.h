#ifndef QUENTAR_ANTENNA_RSSI_H
#define QUENTAR_ANTENNA_RSSI_H

#include <cstdint>

namespace quentar {

constexpr int RSSI_SAMPLES = 15;
constexpr std::int32_t RSSI_OFFSET = -96;

} // namespace quentar

#endif
