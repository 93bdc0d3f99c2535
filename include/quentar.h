/* QUENTAR: antenna signal measurement and wireless connection for Atheros adapters.
 *
 * The host makes one call at a time; every call blocks its thread until done
 * (a measurement about one second at most, a connection about six seconds). */
#ifndef QUENTAR_H
#define QUENTAR_H

/* QUENTAR_VERSION, the release as a string such as "1.0.0". */
#include "quentar_version.h"

#if defined(_WIN32)
#  if defined(QUENTAR_BUILDING)
#    define QUENTAR_API
#  else
#    define QUENTAR_API __declspec(dllimport)
#  endif
#  define QUENTAR_CALL __cdecl
#else
#  define QUENTAR_API __attribute__((visibility("default")))
#  define QUENTAR_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Measures the signal of antenna 0 (antenna == 0) or antenna 1 (any other value) of the first
 * supported Atheros adapter and writes it to *result. Returns 1; *result is left alone when no
 * adapter is present. */
QUENTAR_API int QUENTAR_CALL GetAntRSSI(unsigned short antenna, int *result);

/* Connects the wireless interface to the open infrastructure network `name` (first 32 bytes),
 * with up to three attempts. Returns 1 when a check found the interface connected, else 0. */
QUENTAR_API int QUENTAR_CALL Wlan_Connect(const char *name);

/* Asks the system to disconnect the wireless interface. Returns 1. */
QUENTAR_API int QUENTAR_CALL Wlan_Disconnect(void);

#ifdef __cplusplus
}

/* Exported for hosts that link against it; it carries no behaviour. */
class QUENTAR_API CQUENTAR {
public:
    CQUENTAR(void);
    CQUENTAR &operator=(const CQUENTAR &);
};

/* Starts at 1; nothing in the library reads or writes it. */
extern QUENTAR_API int nQUENTAR;
#endif

#endif
