// Addresses of user avatar images, in the service's form
// "https://" host "/user-avatar/60/" user ID "-" short hash ".png".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrove::devserver {

std::string AvatarUrl(std::int64_t userId, std::string_view username);

}  // namespace kestrove::devserver
