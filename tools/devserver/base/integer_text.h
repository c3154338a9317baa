// Strict reading of decimal integers from query values and store values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrove::devserver {

// An optional minus sign and digits, nothing else, within 64 bits; anything
// else (blanks, a plus sign, an empty text, an overflow) gives nothing.
std::optional<std::int64_t> ParseInteger(std::string_view text);

}  // namespace kestrove::devserver
