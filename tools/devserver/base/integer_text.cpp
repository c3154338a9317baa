/*
 * Converts with std::from_chars, which skips no leading blanks and reports overflow as an error.
 */
#include "tools/devserver/base/integer_text.h"

#include <charconv>

namespace kestrove::devserver {

std::optional<std::int64_t> ParseInteger(std::string_view text) {
    if (text.empty() || text.front() == '+') {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Stopping before the end means trailing characters: "12x" yields 12 but stops at the x.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace kestrove::devserver
