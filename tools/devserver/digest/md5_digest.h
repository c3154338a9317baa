// MD5 for the service's side of the signature check and the avatar hash,
// taken from Debian's nettle rather than the extension's own digest, so that a
// fault in the extension's MD5 shows up end to end instead of being repeated here.
#pragma once

#include <string>
#include <string_view>

namespace kestrove::devserver {

// The digest of `bytes` as 32 lowercase hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

}  // namespace kestrove::devserver
