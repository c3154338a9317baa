/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page. The functions that return a string
 * call the system twice, first without a buffer to learn the length and then to fill a string of
 * exactly that size. Utf8ToWideInto writes straight into the caller's buffer and asks for the
 * length only when that buffer came out full. Text longer than INT_MAX is treated like empty text,
 * because the system calls take the length as an int.
 */
#include <windows.h>

#include <climits>
#include <optional>
#include <string>

#include "platform/text_conversion.h"

namespace platform {

WideString Utf8ToWide(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) {
        return {};
    }
    // With an explicit count the view needs no terminator, and none is counted in the result.
    const int count = static_cast<int>(utf8.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), count, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    WideString wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), count, wide.data(), needed);
    return wide;
}

// No value means that the text did not fit; 0 means that there was nothing to write. No terminator
// is added, so the caller must place its own.
std::optional<std::size_t> Utf8ToWideInto(std::string_view utf8, WideChar* out,
                                          std::size_t capacity) {
    if (utf8.empty() || utf8.size() > INT_MAX) {
        return 0;  // what Utf8ToWide gives: an empty text
    }
    if (capacity == 0) {
        // A zero size would ask the system for the length instead.
        return std::nullopt;
    }
    const int written =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out,
                            static_cast<int>(capacity > INT_MAX ? INT_MAX : capacity));
    if (written > 0) {
        // A full buffer may hold only the start: some converters stop at the
        // end of the buffer without reporting it (Wine, in a surrogate pair).
        if (static_cast<std::size_t>(written) == capacity &&
            MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                                0) > written) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(written);
    }
    // Only a short buffer is reported as not fitting; after another failure the text counts as
    // empty, as in Utf8ToWide.
    if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        return std::nullopt;
    }
    return 0;
}

std::string WideToUtf8(WideStringView wide) {
    if (wide.empty() || wide.size() > INT_MAX) {
        return {};
    }
    const int count = static_cast<int>(wide.size());
    const int needed =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, utf8.data(), needed, nullptr, nullptr);
    return utf8;
}

std::string WideToAnsi(WideStringView wide, bool* lossless) {
    if (lossless != nullptr) {
        *lossless = true;
    }
    if (wide.empty() || wide.size() > INT_MAX) {
        return {};
    }
    const int count = static_cast<int>(wide.size());
    const int needed =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), count, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        if (lossless != nullptr) {
            *lossless = false;
        }
        return {};
    }
    std::string ansi(static_cast<std::size_t>(needed), '\0');
    // Set by the system when a character has no counterpart in the code page and the default
    // character was written instead.
    BOOL usedDefault = FALSE;
    WideCharToMultiByte(CP_ACP, 0, wide.data(), count, ansi.data(), needed, nullptr, &usedDefault);
    if (lossless != nullptr) {
        *lossless = usedDefault == FALSE;
    }
    return ansi;
}

}  // namespace platform
