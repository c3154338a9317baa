#include "tools/host/script_output.h"

#include <charconv>
#include <cmath>

namespace host {

std::string JsonString(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string JsonNumber(float value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    // The shortest text that reads back as the same float, the same on every
    // platform's library.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

JsonLine& JsonLine::Raw(std::string_view key, std::string_view json) {
    body_ += body_.empty() ? "{" : ", ";
    body_ += JsonString(key);
    body_ += ": ";
    body_ += json;
    return *this;
}

JsonLine& JsonLine::Text(std::string_view key, std::string_view utf8) {
    return Raw(key, JsonString(utf8));
}

JsonLine& JsonLine::Integer(std::string_view key, long long value) {
    return Raw(key, std::to_string(value));
}

JsonLine& JsonLine::Boolean(std::string_view key, bool value) {
    return Raw(key, value ? "true" : "false");
}

std::string JsonLine::str() const {
    return body_.empty() ? "{}" : body_ + "}";
}

void JsonLine::WriteTo(std::FILE* out) const {
    std::fputs(str().c_str(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

}  // namespace host
