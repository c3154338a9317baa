// The service's way of telling when something happened: "3 minutes ago".
#pragma once

#include <cstdint>
#include <string>

namespace kestrove::devserver {

// `then` and `now` in seconds of the Unix epoch; a time in the future reads as "just now".
std::string RelativeTime(std::int64_t then, std::int64_t now);

}  // namespace kestrove::devserver
