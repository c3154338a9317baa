#include "extension/url_encode.h"

#include <cstdint>

namespace {

constexpr std::string_view kReservedChars = ":/?#[]@!$&'()*+,;=%";
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char32_t kReplacement = 0xFFFD;

void AppendEscape(WideString& out, std::uint8_t byte) {
    out.push_back(WIDE('%'));
    out.push_back(static_cast<WideChar>(kHexDigits[byte >> 4]));
    out.push_back(static_cast<WideChar>(kHexDigits[byte & 0x0F]));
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
    if (codePoint < 0x800) {
        AppendEscape(out, static_cast<std::uint8_t>(0xC0 | (codePoint >> 6)));
    } else if (codePoint < 0x10000) {
        AppendEscape(out, static_cast<std::uint8_t>(0xE0 | (codePoint >> 12)));
        AppendEscape(out, static_cast<std::uint8_t>(0x80 | ((codePoint >> 6) & 0x3F)));
    } else {
        AppendEscape(out, static_cast<std::uint8_t>(0xF0 | (codePoint >> 18)));
        AppendEscape(out, static_cast<std::uint8_t>(0x80 | ((codePoint >> 12) & 0x3F)));
        AppendEscape(out, static_cast<std::uint8_t>(0x80 | ((codePoint >> 6) & 0x3F)));
    }
    AppendEscape(out, static_cast<std::uint8_t>(0x80 | (codePoint & 0x3F)));
}

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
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
        if (IsHighSurrogate(unit) && i + 1 < text.size() &&
            IsLowSurrogate(static_cast<char16_t>(text[i + 1]))) {
            const char32_t low = static_cast<char16_t>(text[++i]);
            codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            codePoint = kReplacement;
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
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte <= 0x7F) {
            AppendAsciiEncoded(out, byte);
        } else {
            AppendEscape(out, byte);
        }
    }
    return out;
}
