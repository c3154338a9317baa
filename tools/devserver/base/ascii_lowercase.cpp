/*
 * Changes only the bytes A to Z in a copy, so UTF-8 sequences pass through unaltered.
 */
#include "tools/devserver/base/ascii_lowercase.h"

namespace kestrove::devserver {

std::string AsciiLowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

}  // namespace kestrove::devserver
