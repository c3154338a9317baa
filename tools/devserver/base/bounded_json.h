// JSON from outside the program (request bodies of the developer endpoints,
// seed files) read with a bound on its nesting: copying, comparing and
// printing an nlohmann value recurse once per level, so a body nested a
// hundred thousand levels deep would overflow the stack long after parsing.
#pragma once

#include <istream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace kestrove::devserver {

inline constexpr int kDeepestJson = 64;

// Throws nlohmann::json::exception for text that is not JSON, and
// std::invalid_argument ("nests deeper than 64 levels") for text nested deeper.
nlohmann::json ParseBoundedJson(std::string_view text);
nlohmann::json ParseBoundedJson(std::istream& text);

}  // namespace kestrove::devserver
