/*
 * Computes a SHA-256 digest with the Windows CNG functions and returns it as HexDigits writes it.
 * The steps must run in order: open the algorithm, create the hash, feed it the data, finish it. A
 * failure at any step returns an empty string, and the handle wrappers release what was opened.
 */
#include "sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include "platform/unique_any.h"

namespace station {

namespace {

struct algorithm_traits {
    using type = BCRYPT_ALG_HANDLE;
    static type invalid() noexcept { return nullptr; }
    static void close(type handle) noexcept { BCryptCloseAlgorithmProvider(handle, 0); }
};

struct hash_traits {
    using type = BCRYPT_HASH_HANDLE;
    static type invalid() noexcept { return nullptr; }
    static void close(type handle) noexcept { BCryptDestroyHash(handle); }
};

constexpr ULONG DigestSize = 32;

} // namespace

std::string Sha256Hex(const std::string &bytes)
{
    // Declared before the hash, so it is destroyed after it: the hash goes before its provider
    // closes.
    quentar::unique_any<algorithm_traits> algorithm;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(algorithm.put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return "";
    quentar::unique_any<hash_traits> hash;
    // With no buffer given, CNG allocates the hash object itself.
    if (!BCRYPT_SUCCESS(BCryptCreateHash(algorithm.get(), hash.put(), nullptr, 0, nullptr, 0, 0)))
        return "";
    // Whole pieces of at most 4 GiB - 1, the width of the system's count.
    for (std::size_t done = 0; done < bytes.size();) {
        // 5 GiB takes two turns: 4294967295 bytes, then 1073741825. An empty string takes none and
        // yields the digest of no data.
        const std::size_t piece = bytes.size() - done < 0xFFFFFFFFu ? bytes.size() - done : 0xFFFFFFFFu;
        // The parameter is not const, though the data is only read.
        auto *data = reinterpret_cast<PUCHAR>(const_cast<char *>(bytes.data() + done));
        if (!BCRYPT_SUCCESS(BCryptHashData(hash.get(), data, static_cast<ULONG>(piece), 0)))
            return "";
        done += piece;
    }
    unsigned char digest[DigestSize];
    if (!BCRYPT_SUCCESS(BCryptFinishHash(hash.get(), digest, DigestSize, 0)))
        return "";
    return HexDigits(digest, DigestSize);
}

} // namespace station
