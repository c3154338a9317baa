/*
 * Turns a raw query string into decoded names and values, or into nothing at all if one piece is
 * malformed. DecodeQuery splits the text at '&' and '=' while it is still encoded, so an escaped
 * separator such as %26 stays part of a value. Each half then goes through DecodeFormComponent,
 * which undoes the escapes and has IsValidUtf8 check the result.
 */
#include "tools/devserver/query_decoding.h"

#include <cstdint>

namespace kestrove::devserver {

namespace {

int HexValue(char c) {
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

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        std::size_t length;
        std::uint32_t code;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (bytes.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            // Each following byte adds six bits: E2 82 AC starts with 2, becomes 0x82, then
            // 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not text.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // kSmallest is indexed by length: C0 80 decodes to 0, below the 0x80 a two-byte form must
        // reach, and is refused.
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::optional<std::string> DecodeFormComponent(std::string_view encoded) {
    std::string decoded;
    decoded.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%') {
            // The '%' and its two digits must all be there; "%4" at the end is refused.
            if (encoded.size() - i < 3) {
                return std::nullopt;
            }
            const int high = HexValue(encoded[i + 1]);
            const int low = HexValue(encoded[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += c;
        }
    }
    // Checked only after decoding, since one character may be spread over several escapes, as in
    // %C3%A9.
    if (!IsValidUtf8(decoded)) {
        return std::nullopt;
    }
    return decoded;
}

std::optional<QueryArgs> DecodeQuery(std::string_view query) {
    QueryArgs args;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view piece = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (piece.empty()) {
            continue;
        }
        // Only the first '=' separates: "a=b=c" gives a the value "b=c", and a piece without one
        // gets an empty value.
        const std::size_t equals = piece.find('=');
        auto name = DecodeFormComponent(piece.substr(0, equals));
        auto value = DecodeFormComponent(
            equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1));
        if (!name || !value) {
            return std::nullopt;
        }
        // A repeated name keeps its last value.
        args.insert_or_assign(std::move(*name), std::move(*value));
    }
    return args;
}

}  // namespace kestrove::devserver
