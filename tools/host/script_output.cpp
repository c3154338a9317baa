#include "tools/host/script_output.h"

#include <charconv>
#include <cmath>

namespace host {
namespace {

// nlohmann's text for a string, with the transcript's spelling of the three
// characters it writes differently: backspace and form feed as \u0008 and
// \u000c, like every other control character, and DEL escaped as \u007f.
// Bytes that are not UTF-8 (a script's own bytes, quoted in a message) become
// U+FFFD, so that every line stays valid JSON.
std::string StringText(const std::string& text) {
    const std::string dumped =
        JsonValue(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::string out;
    out.reserve(dumped.size());
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        const char c = dumped[i];
        if (c == '\x7f') {
            out += "\\u007f";
        } else if (c != '\\') {
            out += c;
        } else if (dumped[i + 1] == 'b' || dumped[i + 1] == 'f') {
            out += dumped[++i] == 'b' ? "\\u0008" : "\\u000c";
        } else {
            // Any other escape is kept whole; its second character may be a
            // backslash or a "b" that is not an escape of its own.
            out += c;
            out += dumped[++i];
        }
    }
    return out;
}

std::string FloatText(double value) {
    const auto single = static_cast<float>(value);
    if (!std::isfinite(single)) {
        return "null";
    }
    // The same text on every platform's library.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, single);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string LineText(const JsonValue& value) {
    switch (value.type()) {
        case JsonValue::value_t::object: {
            std::string out = "{";
            for (const auto& [key, member] : value.items()) {
                out += out.size() > 1 ? ", " : "";
                out += StringText(key) + ": " + LineText(member);
            }
            return out + "}";
        }
        case JsonValue::value_t::array: {
            std::string out = "[";
            for (const JsonValue& element : value) {
                out += out.size() > 1 ? ", " : "";
                out += LineText(element);
            }
            return out + "]";
        }
        case JsonValue::value_t::string:
            return StringText(value.get_ref<const std::string&>());
        case JsonValue::value_t::number_float:
            return FloatText(value.get<double>());
        default:
            return value.dump();
    }
}

void WriteLine(std::FILE* out, const JsonValue& line) {
    const std::string text = LineText(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

}  // namespace host
