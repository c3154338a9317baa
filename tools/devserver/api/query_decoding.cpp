/*
 * Turns the raw query of a request into a map of decoded arguments. The query is cut at its
 * separators first and each name and value is decoded afterwards, so an escaped separator stays
 * part of its text. One piece that cannot be decoded fails the whole query.
 */
#include "tools/devserver/api/query_decoding.h"

#include "platform/unicode.h"

namespace kestrove::devserver {

std::optional<std::string> DecodeFormComponent(std::string_view encoded) {
    std::string decoded;
    decoded.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%') {
            // The sign and two digits need three bytes: "%41" at the end passes, "%4" does not.
            if (encoded.size() - i < 3) {
                return std::nullopt;
            }
            const int high = platform::HexDigitValue(encoded[i + 1]);
            const int low = platform::HexDigitValue(encoded[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += c;
        }
    }
    // Checked on the whole text, since one character may span several escapes, as in "%C3%A9".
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
        // Skips the gap in "a=1&&b=2".
        if (piece.empty()) {
            continue;
        }
        const std::size_t equals = piece.find('=');
        // Without "=" the whole piece is the name and its value is empty; later ones stay in the
        // value, so "a=b=c" gives "b=c".
        auto name = DecodeFormComponent(piece.substr(0, equals));
        auto value = DecodeFormComponent(
            equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1));
        if (!name || !value) {
            return std::nullopt;
        }
        args.insert_or_assign(std::move(*name), std::move(*value));
    }
    return args;
}

}  // namespace kestrove::devserver
