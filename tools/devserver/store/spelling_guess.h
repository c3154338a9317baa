// Helping with a misspelt name in a seed: "trophy" for "trophies".
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kestrove::devserver {

// " (did you mean "trophies"?)" for a name close to one of `known`, else "".
std::string GuessOf(std::string_view name, std::span<const std::string_view> known);

// "games, users, friends": the names in their order.
std::string Listed(std::span<const std::string_view> names);

}  // namespace kestrove::devserver
