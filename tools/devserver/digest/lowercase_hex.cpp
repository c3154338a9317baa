/*
 * Writes each byte as two hexadecimal digits, high half first, so 0x0A becomes "0a" and no bytes
 * give an empty text.
 */
#include "tools/devserver/digest/lowercase_hex.h"

namespace kestrove::devserver {

std::string LowercaseHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (const std::uint8_t byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

}  // namespace kestrove::devserver
