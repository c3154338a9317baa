#include "extension/parse_response.h"

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/unicode.h"

namespace {

// Counts brackets outside strings. For a text that is JSON this is its nesting
// depth; a text that is not JSON fails either way, so stopping it early is safe.
bool NestsDeeperThan(std::string_view text, int limit) {
    // Every level opens with a bracket, so a text with no more of them than the
    // limit (most answers) is settled by a count, which is far quicker than the
    // walk below.
    std::size_t openings = 0;
    for (const char c : text) {
        openings += static_cast<std::size_t>((c == '[') | (c == '{'));
    }
    if (openings <= static_cast<std::size_t>(limit))
        return false;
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
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte <= 0x7F) {
            out.push_back(c);
        } else {
            out += "\\u00";
            out.push_back(platform::kLowerHexDigits[byte >> 4]);
            out.push_back(platform::kLowerHexDigits[byte & 0x0F]);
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
        // The same strict reading of UTF-8 as the JSON parser's.
        if (platform::IsValidUtf8(body))
            return ParseStrictly(body);
        return ParseStrictly(EscapeHighBytes(body));
    } catch (...) {
        // Out of memory on a huge body: it reads as no JSON.
        return nullptr;
    }
}
