/*
 * Builds a request's path and query as one wide string. The constructor writes the path and
 * game_id, chained calls append parameters in call order, and Take hands the text over. Only Text
 * passes its value through UrlEncode; what the others receive must already be fit for a URL.
 */
#include "extension/query.h"

#include <charconv>
#include <utility>

#include "extension/url_encode.h"

namespace {

void AppendAscii(WideString& out, std::string_view ascii) {
    for (const char c : ascii) {
        out.push_back(static_cast<WideChar>(static_cast<unsigned char>(c)));
    }
}

}  // namespace

WideString DecimalText(std::int32_t value) {
    // The longest value, -2147483648, takes 11 characters, so the conversion always fits.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    WideString out;
    AppendAscii(out, std::string_view(digits, static_cast<std::size_t>(end - digits)));
    return out;
}

QueryBuilder::QueryBuilder(std::string_view path, WideStringView gameId) {
    AppendAscii(text, "/api/game/v1_2/");
    AppendAscii(text, path);
    AppendAscii(text, "?game_id=");
    text.append(gameId);
}

void QueryBuilder::AppendName(std::string_view name) {
    text.push_back(WIDE('&'));
    AppendAscii(text, name);
    text.push_back(WIDE('='));
}

QueryBuilder& QueryBuilder::Raw(std::string_view name, WideStringView storedValue) {
    AppendName(name);
    text.append(storedValue);
    return *this;
}

QueryBuilder& QueryBuilder::Text(std::string_view name, WideStringView value) {
    AppendName(name);
    text.append(UrlEncode(value));
    return *this;
}

QueryBuilder& QueryBuilder::Integer(std::string_view name, std::int32_t value) {
    AppendName(name);
    text.append(DecimalText(value));
    return *this;
}

QueryBuilder& QueryBuilder::OptionalInteger(std::string_view name, std::int32_t value) {
    // -1 leaves the parameter out; 0 and other negatives are sent, 0 as "=0".
    if (value != -1) {
        Integer(name, value);
    }
    return *this;
}

QueryBuilder& QueryBuilder::Ascii(std::string_view name, std::string_view value) {
    AppendName(name);
    AppendAscii(text, value);
    return *this;
}

WideString QueryBuilder::Take() {
    // Leaves the builder empty, without path or game_id, so it cannot start a second request.
    return std::exchange(text, WideString());
}
