/*
 * Runs nettle's init, update and digest steps on a context local to the call, so calls share no
 * state, and leaves the spelling to LowercaseHex.
 */
#include "tools/devserver/digest/md5_digest.h"

#include "tools/devserver/digest/lowercase_hex.h"

#include <nettle/md5.h>

namespace kestrove::devserver {

std::string Md5Hex(std::string_view bytes) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, sizeof digest, digest);
    return LowercaseHex(digest);
}

}  // namespace kestrove::devserver
