#include "tools/devserver/api/avatar_url.h"

#include "tools/devserver/digest/md5_digest.h"

#ifndef KESTROVE_AVATAR_HOST
#error "KESTROVE_AVATAR_HOST must name the avatar image host"
#endif

namespace kestrove::devserver {

std::string AvatarUrl(std::int64_t userId, std::string_view username) {
    // The hash only has to look like the service's cache-busting part and stay
    // the same for a user, so a prefix of the name's digest does.
    const std::string hash = Md5Hex(username).substr(0, 8);
    return std::string("https://") + KESTROVE_AVATAR_HOST + "/user-avatar/60/" +
           std::to_string(userId) + "-" + hash + ".png";
}

}  // namespace kestrove::devserver
