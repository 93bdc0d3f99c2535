// A GUID in the RPC runtime's text form: 8-4-4-4-12 hexadecimal digits in either case, no braces.
#ifndef QUENTAR_SIM_GUID_TEXT_H
#define QUENTAR_SIM_GUID_TEXT_H

#include <cstdint>
#include <cstring>
#include <string>

#include "src/platform/platform.h"

namespace wlansim {

inline int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Writes *guid only after the whole text has passed, so a refused text leaves it alone.
inline bool GuidFromText(const std::string &text, GUID *guid)
{
    constexpr char Shape[] = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
    if (text.size() != sizeof Shape - 1)
        return false;
    std::uint8_t bytes[16] = {};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Shape[i] == '-') {
            if (text[i] != '-')
                return false;
            continue;
        }
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return false;
        // The high digit comes first: "4f" makes the byte 4, then 4 << 4 | 15, which is 0x4F. The
        // shape has 32 digits, so exactly 16 bytes are filled.
        bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] << 4 | digit);
        ++nibble;
    }
    // The first three fields are numbers written most significant digit first, so "12345678" gives
    // Data1 0x12345678 whatever the machine's byte order; Data4 is plain bytes in text order.
    guid->Data1 = static_cast<std::uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    guid->Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    guid->Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    std::memcpy(guid->Data4, bytes + 8, 8);
    return true;
}

} // namespace wlansim

#endif
