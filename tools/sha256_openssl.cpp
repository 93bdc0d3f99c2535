/*
 * Hashes the whole string in one EVP_Digest call and returns the digest through HexDigits, or an
 * empty string on failure.
 */
#include "sha256.h"

#include <openssl/evp.h>

namespace station {

std::string Sha256Hex(const std::string &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return "";
    return HexDigits(digest, length);
}

} // namespace station
