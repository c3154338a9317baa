// The memory that texts and JSON values take, counted for the bounds of what
// the developer tools keep (the request log, the fault queue): every text and
// JSON value with what the allocator and the containers cost around them, so
// that a bound is never undercounted by their overheads.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace kestrove::devserver {

// What the allocator and a container add to each block they hold, as near as it matters.
inline constexpr std::uint64_t kBlockCost = 32;

// A text's own block (none for a short one, which lives inside its string).
std::uint64_t MemoryOf(const std::string& text);
// A JSON value's blocks, beside the value itself.
std::uint64_t MemoryOf(const nlohmann::json& value);

}  // namespace kestrove::devserver
