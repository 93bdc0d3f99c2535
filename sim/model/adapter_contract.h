/* The adapter driver's side of its contract with the library, as the test doubles play it: the
 * simulated machine natively and the kernel-mode driver under Wine. Plain C, so that the driver,
 * built without the C++ runtime, includes it too. The library keeps its own copy on purpose. */
#ifndef QUENTAR_SIM_ADAPTER_CONTRACT_H
#define QUENTAR_SIM_ADAPTER_CONTRACT_H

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

/* The receive statistics: the last-frame signal of chain 0 and of chain 1, then twelve counters. */
#define ADAPTER_RX_STATS_SIZE 56u
#define ADAPTER_RX_STATS_WORDS (ADAPTER_RX_STATS_SIZE / 4u)

#endif
