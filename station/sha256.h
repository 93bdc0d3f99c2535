// The SHA-256 of some bytes in lower-case hexadecimal, by a system library: Nettle's natively (one
// small library to load, where OpenSSL's took a millisecond of every start of the program), the
// Cryptography API: Next Generation on Windows. Empty when the system cannot give it.
#ifndef QUENTAR_TOOLS_SHA256_H
#define QUENTAR_TOOLS_SHA256_H

#include <cstddef>
#include <string>

namespace station {

std::string Sha256Hex(const std::string &bytes);

inline std::string HexDigits(const unsigned char *bytes, std::size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += std::string{digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    return text;
}

} // namespace station

#endif
