// What the request log and the console show of a request's target: its path,
// the player it is for and its decoded arguments, with the player's token
// masked wherever a person may see it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kestrove::devserver {

// Stands in for a secret's value in everything shown to people.
inline constexpr std::string_view kMasked = "****";

struct RequestSummary {
    std::string path;          // the target up to "?"
    std::string player;        // "username", or "name (guest)", or ""
    nlohmann::json arguments;  // name -> decoded value, token masked; null when undecodable
};

RequestSummary SummarizeTarget(std::string_view target);

// The target with the value of "user_token" replaced by kMasked, bytes otherwise as they came.
std::string MaskTokens(std::string_view target);

}  // namespace kestrove::devserver
