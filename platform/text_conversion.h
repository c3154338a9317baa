// Conversions between wide text and the system's narrow encodings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace platform {

// Invalid UTF-8 becomes U+FFFD per bad sequence, as the system converter does.
WideString Utf8ToWide(std::string_view utf8);
// The same conversion written into `out` when all of it fits in `capacity`
// units: the number written. Nothing when it does not fit; `out` then holds no
// defined text. For callers that must not allocate (trace lines).
std::optional<std::size_t> Utf8ToWideInto(std::string_view utf8, WideChar* out,
                                          std::size_t capacity);
std::string WideToUtf8(WideStringView wide);
// The system ANSI code page (POSIX: Windows-1252). A character it cannot
// represent becomes '?' and clears *lossless.
std::string WideToAnsi(WideStringView wide, bool* lossless);

}  // namespace platform
