#include "tools/devserver/api/key_pattern.h"

namespace kestrove::devserver {

bool MatchesKeyPattern(std::string_view pattern, std::string_view key) {
    // Greedy matching with one backtrack point: linear in practice and never
    // recursive, so long keys and patterns full of stars cannot exhaust the stack.
    std::size_t p = 0;
    std::size_t k = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t keyAtStar = 0;
    while (k < key.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            keyAtStar = k;
        } else if (p < pattern.size() && pattern[p] == key[k]) {
            ++p;
            ++k;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            k = ++keyAtStar;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace kestrove::devserver
