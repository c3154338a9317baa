// Paths as the programs keep them, UTF-8 text, and as the file system takes
// them. A std::filesystem::path made from a plain std::string reads it in the
// ANSI code page on Windows, which cannot hold every letter, and a conversion
// through the library's own code converters throws on a sequence it cannot
// convert; these never throw and lose no letter.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/text_conversion.h"

namespace platform {

inline std::filesystem::path Utf8Path(std::string_view utf8) {
#ifdef _WIN32
    // Wide, as Windows names files: an ill-formed sequence becomes U+FFFD.
    return std::filesystem::path(Utf8ToWide(utf8));
#else
    // The system's names are bytes, taken as they are.
    return std::filesystem::path(std::string(utf8));
#endif
}

inline std::string PathUtf8(const std::filesystem::path& path) {
#ifdef _WIN32
    return WideToUtf8(path.native());
#else
    return path.native();
#endif
}

}  // namespace platform
