// The text helpers every layer shares: hexadecimal digits, UTF-16 surrogates,
// and UTF-8 encoding and validation. Pure functions; no system call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace platform {

inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

// The value of one hexadecimal digit (either case), or -1.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

constexpr bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
constexpr bool IsSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}
// The code point of a high and a low surrogate.
constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Appends `codePoint` (at most U+10FFFF) as UTF-8 bytes or UTF-16 units.
void AppendUtf8(std::string& out, char32_t codePoint);
void AppendUtf16(WideString& out, char32_t codePoint);

// What a UTF-8 lead byte promises: the continuation bytes that follow, the
// range the first of them must fall in, and the bits the lead carries. The
// narrowed first ranges rule out overlong forms, surrogates and code points
// above U+10FFFF. False for an ASCII byte and for a byte that cannot lead.
struct Utf8Lead {
    int continuations;
    unsigned char firstLow, firstHigh;
    char32_t payload;
};
bool ReadUtf8Lead(unsigned char byte, Utf8Lead* lead);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

}  // namespace platform
