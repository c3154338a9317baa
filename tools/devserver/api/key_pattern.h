// Key patterns of the data store's key listing.
#pragma once

#include <string_view>

namespace kestrove::devserver {

// "*" stands for any run of characters (also none); every other character
// stands for itself. Works on bytes, which is exact for UTF-8 keys.
bool MatchesKeyPattern(std::string_view pattern, std::string_view key);

}  // namespace kestrove::devserver
