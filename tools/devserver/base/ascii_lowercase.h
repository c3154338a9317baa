// Host names, hexadecimal digits and the store's NOCASE collation all compare
// ASCII letters without case, and only those: the one lowering they share.
#pragma once

#include <string>
#include <string_view>

namespace kestrove::devserver {

std::string AsciiLowercase(std::string_view text);

}  // namespace kestrove::devserver
