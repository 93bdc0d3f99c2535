/*
 * Carries OID queries and sets to the driver over a single control code. QueryOid sends the OID as
 * four input bytes and takes the answer in the caller's buffer; SetOid packs header and data into
 * one record and sends it as the output buffer of such a query; SelectAntenna is a four-byte set
 * through SetOid.
 */
#include "src/adapter/request_channel.h"

#include <cstring>
#include <limits>

#include "src/adapter/driver_interface.h"
#include "src/module/heap_array.h"
#include "src/platform/little_endian.h"

namespace quentar {

DWORD QueryOid(HANDLE adapter, std::uint32_t oid, void *buffer, DWORD length)
{
    DWORD bytesReturned = 0;
    unsigned char input[4];
    WriteLittleEndian32(input, oid);
    const BOOL ok = DeviceIoControl(adapter, IOCTL_NDIS_QUERY_GLOBAL_STATS, input, sizeof input, buffer, length,
                                    &bytesReturned, nullptr);
    // A request that succeeds without writing anything also gives 0, so 0 alone does not prove a
    // failure.
    return ok ? bytesReturned : 0;
}

int SetOid(HANDLE adapter, std::uint32_t oid, const void *data, DWORD length)
{
    constexpr DWORD HeaderSize = sizeof(VENDOR_SET_REQUEST);
    // Without this test the sum below could wrap round in 32 bits and the record be too small for
    // the copy.
    if (length > std::numeric_limits<DWORD>::max() - HeaderSize)
        return 0;
    const DWORD recordSize = HeaderSize + length;
    unique_heap_array<unsigned char> record(NewArray<unsigned char>(recordSize));
    if (!record)
        return 0;

    unsigned char *bytes = record.get();
    // The driver's field is 32 bits wide; a wider address keeps its low 32 bits.
    const auto dataAddress = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(bytes + HeaderSize));
    WriteLittleEndian32(bytes + 0, VENDOR_SET_REQUEST_SET_INFORMATION);
    WriteLittleEndian32(bytes + 4, oid);
    WriteLittleEndian32(bytes + 8, dataAddress);
    WriteLittleEndian32(bytes + 12, length);
    std::memset(bytes + 16, 0, 8);
    // With a length of 0, data is not touched and may be null.
    if (length != 0)
        std::memcpy(bytes + HeaderSize, data, length);

    DWORD bytesReturned = 0;
    unsigned char input[4];
    WriteLittleEndian32(input, OID_VENDOR_SET_TUNNEL);
    return DeviceIoControl(adapter, IOCTL_NDIS_QUERY_GLOBAL_STATS, input, sizeof input, bytes, recordSize,
                           &bytesReturned, nullptr) ? 1 : 0;
}

int SelectAntenna(HANDLE adapter, std::uint32_t value)
{
    unsigned char data[4];
    WriteLittleEndian32(data, value);
    return SetOid(adapter, OID_VENDOR_ANTENNA_SELECT, data, sizeof data);
}

} // namespace quentar
