/*
 * Hashes the whole input in one pass through Nettle and returns the 32-byte digest as 64
 * hexadecimal digits; empty input is hashed too.
 */
#include "station/sha256.h"

#include <cstdint>

#include <nettle/sha2.h>

namespace station {

std::string Sha256Hex(const std::string &bytes)
{
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t *>(bytes.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    return HexDigits(digest, sizeof digest);
}

} // namespace station
