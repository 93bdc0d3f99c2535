// What the library and the adapter's driver agree on: the control code, the OIDs and the two
// records that travel with them. Everything is little-endian on the wire.
#ifndef QUENTAR_DRIVER_INTERFACE_H
#define QUENTAR_DRIVER_INTERFACE_H

#include <cstdint>

namespace quentar {

constexpr std::uint32_t IOCTL_NDIS_QUERY_GLOBAL_STATS = 0x00170002;

constexpr std::uint32_t OID_802_11_RSSI = 0x0D010206;
constexpr std::uint32_t OID_VENDOR_ANTENNA_RSSI = 0xFF210004;
constexpr std::uint32_t OID_VENDOR_RX_STATS = 0xFF100018;
constexpr std::uint32_t OID_VENDOR_SET_TUNNEL = 0xFF220000;
constexpr std::uint32_t OID_VENDOR_ANTENNA_SELECT = 0xFF500005;

// A set travels inside the output buffer of a query of OID_VENDOR_SET_TUNNEL: this header, then the
// data bytes. It has the field order of an NDIS set-information request.
struct VENDOR_SET_REQUEST {
    std::uint32_t dwRequestType; // 1: set information
    std::uint32_t dwOid;
    std::uint32_t pData;         // address of this record's byte 24
    std::uint32_t dwDataLength;
    std::uint32_t dwBytesRead;   // sent as zero, never read back
    std::uint32_t dwBytesNeeded; // sent as zero, never read back
};
static_assert(sizeof(VENDOR_SET_REQUEST) == 24, "the set header is 24 bytes");

constexpr std::uint32_t VENDOR_SET_REQUEST_SET_INFORMATION = 1;

// The receive statistics; only the last-frame signal of each chain is read.
struct VENDOR_RX_STATS {
    std::int32_t dwRxLastFrameRssi00;
    std::int32_t dwRxLastFrameRssi01;
    std::uint32_t dwNotInterpreted[12];
};
static_assert(sizeof(VENDOR_RX_STATS) == 56, "the receive statistics are 56 bytes");

} // namespace quentar

#endif
