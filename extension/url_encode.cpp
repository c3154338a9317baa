/*
 * Turns text or raw bytes into query-safe wide text. Both entry points cut their input at the
 * first NUL and share the ASCII rules; they differ above 0x7F, where one goes through code points
 * and UTF-8 and the other escapes each byte directly.
 */
#include "extension/url_encode.h"

#include <cstdint>
#include <string>

#include "platform/unicode.h"

namespace {

// Holds the percent sign and the plus, so input that looks encoded survives decoding: "%41"
// becomes "%2541", and a literal plus becomes "%2B", distinct from a blank.
constexpr std::string_view kReservedChars = ":/?#[]@!$&'()*+,;=%";

void AppendEscape(WideString& out, std::uint8_t byte) {
    out.push_back(WIDE('%'));
    out.push_back(static_cast<WideChar>(platform::kUpperHexDigits[byte >> 4]));
    out.push_back(static_cast<WideChar>(platform::kUpperHexDigits[byte & 0x0F]));
}

// The rules for one code up to 0x7F.
void AppendAsciiEncoded(WideString& out, std::uint8_t c) {
    if (c == ' ') {
        out.push_back(WIDE('+'));
    } else if (c < 0x21 || c > 0x7E ||
               kReservedChars.find(static_cast<char>(c)) != kReservedChars.npos) {
        AppendEscape(out, c);
    } else {
        out.push_back(static_cast<WideChar>(c));
    }
}

void AppendUtf8Escapes(WideString& out, char32_t codePoint) {
    std::string bytes;
    platform::AppendUtf8(bytes, codePoint);
    for (const char byte : bytes) {
        AppendEscape(out, static_cast<std::uint8_t>(byte));
    }
}

}  // namespace

WideString UrlEncode(WideStringView text) {
    text = text.substr(0, text.find(WideChar(0)));
    WideString out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = static_cast<char16_t>(text[i]);
        if (unit <= 0x7F) {
            AppendAsciiEncoded(out, static_cast<std::uint8_t>(unit));
            continue;
        }
        char32_t codePoint = unit;
        // The bounds test comes first, so a high surrogate at the very end falls through to the
        // replacement character.
        if (platform::IsHighSurrogate(unit) && i + 1 < text.size() &&
            platform::IsLowSurrogate(static_cast<char16_t>(text[i + 1]))) {
            // The increment consumes the low half too: D83D DE00 becomes U+1F600, written
            // %F0%9F%98%80.
            codePoint = platform::CombineSurrogates(unit, static_cast<char16_t>(text[++i]));
        } else if (platform::IsSurrogate(unit)) {
            codePoint = platform::kReplacementCharacter;
        }
        AppendUtf8Escapes(out, codePoint);
    }
    return out;
}

WideString UrlEncodeBytes(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    WideString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Plain char may be signed; unconverted, 0xE9 could be negative and pass the ASCII test
        // below.
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte <= 0x7F) {
            AppendAsciiEncoded(out, byte);
        } else {
            AppendEscape(out, byte);
        }
    }
    return out;
}
