// Paths as the host keeps them, UTF-8 text, and as the file system takes them.
// A std::filesystem::path made from a plain std::string reads it in the ANSI
// code page on Windows, which cannot hold every letter; these read and write
// UTF-8 on every system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

inline std::filesystem::path Utf8Path(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string PathUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace host
