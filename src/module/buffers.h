// The process-wide working buffers. They live in the library's data, zero at load, and are never
// allocated, freed or locked: the host makes one call at a time.
#ifndef QUENTAR_BUFFERS_H
#define QUENTAR_BUFFERS_H

#include <cstdint>

#include "src/adapter/driver_interface.h"

namespace quentar {

extern char DosDeviceList[65536];
extern char DebugLine[256];
extern std::int32_t SampleCount;
extern std::int32_t SamplesChain0[256];
extern std::int32_t SamplesChain1[256];
extern VENDOR_RX_STATS RxStatsA;
extern VENDOR_RX_STATS RxStatsB;
extern char CurrentInterfaceGuid[128];

} // namespace quentar

#endif
