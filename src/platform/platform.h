// The one place that knows which build this is: the core includes this header and calls the
// Windows operations by their own names. On Windows they are the system's; elsewhere they are
// declared by native_api.h and served by the simulated machine. Text and the free store go
// through the operations of text_and_heap.h in both builds.
#ifndef QUENTAR_PLATFORM_H
#define QUENTAR_PLATFORM_H

#if defined(_WIN32)
#include <windows.h>
#include <rpc.h>
#include <wlanapi.h>
// The wireless LAN headers bring the NDIS definitions as macros; the library states its driver
// interface itself (adapter/driver_interface.h).
#undef IOCTL_NDIS_QUERY_GLOBAL_STATS
#undef OID_802_11_RSSI
#else
#include "src/platform/native_api.h"
#endif

#include "src/platform/text_and_heap.h"

#endif
