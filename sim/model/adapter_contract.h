/* The adapter driver's side of its contract with the library, as the test doubles play it: the
 * simulated machine natively and the kernel-mode driver under Wine. Plain C, so that the driver,
 * built without the C++ runtime, includes it too. The library keeps its own copy of the numbers on
 * purpose; both stand-ins judge a set by AdapterTakeSet below and run the same table of requests
 * (tests/cases/driver_contract_cases.h). */
#ifndef QUENTAR_SIM_ADAPTER_CONTRACT_H
#define QUENTAR_SIM_ADAPTER_CONTRACT_H

#include "src/platform/little_endian.h"

#define ADAPTER_IOCTL_QUERY_GLOBAL_STATS 0x00170002u

#define ADAPTER_OID_802_11_RSSI 0x0D010206u
#define ADAPTER_OID_ANTENNA_RSSI 0xFF210004u
#define ADAPTER_OID_RX_STATS 0xFF100018u
#define ADAPTER_OID_SET_TUNNEL 0xFF220000u
#define ADAPTER_OID_ANTENNA_SELECT 0xFF500005u

/* A set carried by the tunnel: request type, OID, address of the data, data length and two unused
 * words, then the data. */
#define ADAPTER_SET_INFORMATION 1u
#define ADAPTER_SET_HEADER_SIZE 24u

/* Whether a driver takes a set that the tunnel carries (`record`, `length` bytes): 1 when it is
 * well formed (type ADAPTER_SET_INFORMATION, a data length that counts the bytes after the header,
 * pData naming those bytes and, for a 4-byte antenna selection, the value 1 or 2), else 0. A taken
 * antenna selection is put in *selection; any other set leaves it alone. pData must equal
 * `dataAddress`, the low 32 bits of the address of the record's byte 24 as the caller passed it,
 * where the driver sees that address (`addressSeen`); the kernel-mode driver under Wine works on a
 * copy in another process and refuses only a null pData. */
#define ADAPTER_SET_DATA_LENGTH_OFFSET 12u
#define ADAPTER_SET_DATA_ADDRESS_OFFSET 8u
static inline int AdapterTakeSet(const unsigned char *record, uint32_t length, int addressSeen, uint32_t dataAddress,
                                 uint32_t *selection)
{
    uint32_t dataLength, pData, value;
    if (!record || length < ADAPTER_SET_HEADER_SIZE)
        return 0;
    dataLength = ReadLittleEndian32(record + ADAPTER_SET_DATA_LENGTH_OFFSET);
    pData = ReadLittleEndian32(record + ADAPTER_SET_DATA_ADDRESS_OFFSET);
    if (ReadLittleEndian32(record) != ADAPTER_SET_INFORMATION || dataLength != length - ADAPTER_SET_HEADER_SIZE)
        return 0;
    if (addressSeen ? pData != dataAddress : pData == 0)
        return 0;
    if (ReadLittleEndian32(record + 4) != ADAPTER_OID_ANTENNA_SELECT || dataLength != 4)
        return 1;
    value = ReadLittleEndian32(record + ADAPTER_SET_HEADER_SIZE);
    if (value != 1 && value != 2)
        return 0;
    *selection = value;
    return 1;
}

/* The receive statistics: the last-frame signal of chain 0 and of chain 1, then twelve counters. */
#define ADAPTER_RX_STATS_SIZE 56u
#define ADAPTER_RX_STATS_WORDS (ADAPTER_RX_STATS_SIZE / 4u)

#endif
