/*
 * Builds a string from a printf format, giving nothing for a null format or a failed conversion.
 */
#include "sdk/formatted_text.h"

#include <cstdio>

namespace Edif {

std::optional<std::string> FormatUtf8(const char* format, std::va_list arguments) {
    if (format == nullptr) {
        return std::nullopt;
    }
    // Measure first, then write: the arguments are read twice.
    std::va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length < 0) {
        return std::nullopt;
    }
    // vsnprintf also writes a terminating zero, so "abc" needs a 4-byte buffer; the resize below
    // drops that byte again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    if (std::vsnprintf(text.data(), text.size(), format, arguments) < 0) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace Edif
