/*
 * Hands the nlohmann parser a callback that throws once nesting passes the bound, which ends the
 * parse before the deeper value is built.
 */
#include "tools/devserver/base/bounded_json.h"

#include <string>

namespace kestrove::devserver {

namespace {

bool RefuseDeepNesting(int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > kDeepestJson) {
        throw std::invalid_argument("the JSON nests deeper than " + std::to_string(kDeepestJson) +
                                    " levels");
    }
    // True keeps the parsed value; false would silently drop it.
    return true;
}

}  // namespace

nlohmann::json ParseBoundedJson(std::string_view text) {
    return nlohmann::json::parse(text, RefuseDeepNesting);
}

nlohmann::json ParseBoundedJson(std::istream& text) {
    return nlohmann::json::parse(text, RefuseDeepNesting);
}

}  // namespace kestrove::devserver
