// A digest's bytes written as the service writes signatures.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kestrove::devserver {

// Two lowercase hexadecimal digits per byte, in order.
std::string LowercaseHex(std::span<const std::uint8_t> bytes);

}  // namespace kestrove::devserver
