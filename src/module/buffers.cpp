/*
 * Defines the one copy of the working buffers that device discovery and measurement share.
 */
#include "src/module/buffers.h"

namespace quentar {

char DosDeviceList[65536];
char DebugLine[256];
std::int32_t SampleCount;
std::int32_t SamplesChain0[256];
std::int32_t SamplesChain1[256];
VENDOR_RX_STATS RxStatsA;
VENDOR_RX_STATS RxStatsB;
char CurrentInterfaceGuid[128];

} // namespace quentar
