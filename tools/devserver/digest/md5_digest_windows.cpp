#include <windows.h>
// After windows.h, which bcrypt.h needs.
#include <bcrypt.h>

#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "tools/devserver/digest/lowercase_hex.h"
#include "tools/devserver/digest/md5_digest.h"

namespace kestrove::devserver {

namespace {

constexpr std::size_t kDigestBytes = 16;

// The system's MD5 through CNG. BCryptHash hashes in one call with no state of
// its own, so requests on many threads share the provider freely.
BCRYPT_ALG_HANDLE Md5Provider() {
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        if (!BCRYPT_SUCCESS(
                BCryptOpenAlgorithmProvider(&opened, BCRYPT_MD5_ALGORITHM, nullptr, 0))) {
            return BCRYPT_ALG_HANDLE{};
        }
        return opened;
    }();
    return provider;
}

}  // namespace

std::string Md5Hex(std::string_view bytes) {
    std::array<std::uint8_t, kDigestBytes> digest{};
    const BCRYPT_ALG_HANDLE provider = Md5Provider();
    // CNG takes a length of at most 4 GiB at once; a query is never that long.
    if (provider == nullptr || bytes.size() > std::numeric_limits<ULONG>::max() ||
        !BCRYPT_SUCCESS(BCryptHash(
            provider, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
            static_cast<ULONG>(bytes.size()), digest.data(), static_cast<ULONG>(digest.size())))) {
        // Never a digest that a signature could match: the request fails as the service's fault.
        throw std::runtime_error("the system's MD5 (CNG) could not hash the text");
    }
    return LowercaseHex(digest);
}

}  // namespace kestrove::devserver
