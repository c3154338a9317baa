/*
 * Hashes the text with nettle in the init, update, digest order its context needs, then spells the
 * 16 bytes as hex, high half first: byte 0x3F gives "3f".
 */
#include "tools/devserver/digest/md5_digest.h"

#include <nettle/md5.h>

namespace kestrove::devserver {

std::string Md5Hex(std::string_view bytes) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, sizeof digest, digest);

    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * sizeof digest);
    for (const std::uint8_t byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

}  // namespace kestrove::devserver
