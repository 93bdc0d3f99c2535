/* 32-bit words as the driver interface lays them out: least significant byte first, whatever the
 * machine's own order. Plain C as well, for the kernel-mode stand-in of the driver. */
#ifndef QUENTAR_PLATFORM_LITTLE_ENDIAN_H
#define QUENTAR_PLATFORM_LITTLE_ENDIAN_H

#ifdef __cplusplus
#include <cstdint>
#define QUENTAR_LITTLE_ENDIAN_FUNCTION inline
#else
#include <stdint.h>
#define QUENTAR_LITTLE_ENDIAN_FUNCTION static inline
#endif

QUENTAR_LITTLE_ENDIAN_FUNCTION uint32_t ReadLittleEndian32(const unsigned char *bytes)
{
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

QUENTAR_LITTLE_ENDIAN_FUNCTION void WriteLittleEndian32(unsigned char *bytes, uint32_t value)
{
    bytes[0] = (unsigned char)value;
    bytes[1] = (unsigned char)(value >> 8);
    bytes[2] = (unsigned char)(value >> 16);
    bytes[3] = (unsigned char)(value >> 24);
}

#undef QUENTAR_LITTLE_ENDIAN_FUNCTION

#endif
