// How long a stored session stays open.
#pragma once

#include <cstdint>

namespace kestrove::devserver {

// A session expires this many seconds after its opening or last ping, and
// then counts as closed.
inline constexpr std::int64_t kSessionLifetime = 120;

}  // namespace kestrove::devserver
