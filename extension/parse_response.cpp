#include "extension/parse_response.h"

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// The same strict reading of UTF-8 as the JSON parser's: no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        int continuations = 0;
        std::uint8_t low = 0x80, high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            continuations = 1;
        } else if (lead == 0xE0) {
            continuations = 2;
            low = 0xA0;
        } else if (lead == 0xED) {
            continuations = 2;
            high = 0x9F;
        } else if (lead >= 0xE1 && lead <= 0xEF) {
            continuations = 2;
        } else if (lead == 0xF0) {
            continuations = 3;
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            continuations = 3;
        } else if (lead == 0xF4) {
            continuations = 3;
            high = 0x8F;
        } else {
            return false;
        }
        if (text.size() - i - 1 < static_cast<std::size_t>(continuations))
            return false;
        for (int k = 1; k <= continuations; ++k) {
            const auto byte = static_cast<std::uint8_t>(text[i + k]);
            if (byte < low || byte > high)
                return false;
            low = 0x80;
            high = 0xBF;
        }
        i += 1 + continuations;
    }
    return true;
}

// Counts brackets outside strings. For a text that is JSON this is its nesting
// depth; a text that is not JSON fails either way, so stopping it early is safe.
bool NestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// Each byte above 0x7F as the JSON escape of the character of the same code,
// which the parser then stores as that character's UTF-8.
std::string EscapeHighBytes(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte <= 0x7F) {
            out.push_back(c);
        } else {
            out += "\\u00";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

std::unique_ptr<nlohmann::json> ParseStrictly(std::string_view text) {
    auto value = std::make_unique<nlohmann::json>(nlohmann::json::parse(
        text, /*cb=*/nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false));
    if (value->is_discarded())
        return nullptr;
    return value;
}

}  // namespace

std::unique_ptr<nlohmann::json> ParseResponse(std::string_view body) {
    try {
        body = body.substr(0, body.find('\0'));
        if (NestsDeeperThan(body, kMaxAnswerDepth))
            return nullptr;
        if (IsValidUtf8(body))
            return ParseStrictly(body);
        return ParseStrictly(EscapeHighBytes(body));
    } catch (...) {
        // Out of memory on a huge body: it reads as no JSON.
        return nullptr;
    }
}
