// Helping with a misspelt name: "trophy" for "trophies" in a seed, "Alise"
// for the player "Alice" in a request.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrove::devserver {

// The index in `known` of the name nearest to `name`, if one is near enough
// to be a slip of the keyboard; the first of equally near ones.
std::optional<std::size_t> NearestOf(std::string_view name,
                                     std::span<const std::string_view> known);

// " (did you mean "trophies"?)" for a name close to one of `known`, else "".
std::string GuessOf(std::string_view name, std::span<const std::string_view> known);

// "games, users, friends": the names in their order.
std::string Listed(std::span<const std::string_view> names);

}  // namespace kestrove::devserver
