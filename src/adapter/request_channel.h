#ifndef QUENTAR_REQUEST_CHANNEL_H
#define QUENTAR_REQUEST_CHANNEL_H

#include <cstdint>

#include "src/platform/platform.h"

namespace quentar {

// The byte count the driver reports as written, or 0 when the request failed.
DWORD QueryOid(HANDLE adapter, std::uint32_t oid, void *buffer, DWORD length);

// Hands the driver `length` bytes for `oid` through the vendor's set tunnel. Nonzero when accepted.
int SetOid(HANDLE adapter, std::uint32_t oid, const void *data, DWORD length);

// Selection value 1 or 2.
int SelectAntenna(HANDLE adapter, std::uint32_t value);

} // namespace quentar

#endif
