// Actions 0, 1, 3 and 4: authentication and user records.
#include "services/account/users.h"

#include "extension/guarded_member.h"
#include "extension/query.h"
#include "extension/url_encode.h"
#include "platform/platform.h"
#include "services/account/credentials_file.h"
#include "services/player_identity.h"

namespace {

constexpr WideStringView kAuthPath = WIDE("/api/game/v1_2/users/auth/?game_id=");
constexpr WideStringView kUsersPath = WIDE("/api/game/v1_2/users/?game_id=");
constexpr std::int32_t kAuthCondition = 0;
constexpr std::int32_t kUsersCondition = 1;

// The service's avatar addresses begin with a 32-character base and two more
// characters before the part that names the image, and end in a 4-character
// file ending; only the part between is kept.
constexpr std::size_t kServiceAvatarPrefix = 34;
constexpr std::size_t kServiceAvatarEnding = 4;

}  // namespace

WideString ComposeAuthenticate(const ConfigSnapshot& config) {
    return PlayerQuery(kAuthPath, config).Take();
}

WideString ComposeFetchUserByName(const ConfigSnapshot& config, WideStringView username) {
    return QueryBuilder(kUsersPath, config.gameId).Text("username", username).Take();
}

WideString ComposeFetchUserById(const ConfigSnapshot& config, std::int32_t userId) {
    return QueryBuilder(kUsersPath, config.gameId).Integer("user_id", userId).Take();
}

std::optional<WideString> AvatarAddress(std::string_view avatarUrl, std::int32_t pathNumber) {
    if (avatarUrl.size() < kServiceAvatarPrefix) {
        return std::nullopt;
    }
    std::string_view kept = avatarUrl.substr(kServiceAvatarPrefix);
    if (kept.size() >= kServiceAvatarEnding) {
        kept.remove_suffix(kServiceAvatarEnding);
    }
    WideString address = platform::Utf8ToWide("https://" KESTROVE_AVATAR_HOST "/user-avatar/");
    address += DecimalText(pathNumber);
    address += platform::Utf8ToWide(kept);
    address += WIDE(".png");
    return address;
}

// The identity is stored by the worker, and the request carries exactly the
// identity that this worker stored even if another authentication stores its
// own meanwhile.
void Extension::Authenticate(const WideChar* username, const WideChar* userToken) {
    GuardAction([&] {
        StartRequest([this, name = CopyText(username), token = CopyText(userToken)] {
            GuardAction([&] {
                const WideString encodedName = UrlEncode(name);
                const WideString encodedToken = UrlEncode(token);
                StoreIdentity(encodedName, encodedToken);
                SendAndPost(RequestType::Auth, kAuthCondition, [&](const ConfigSnapshot& config) {
                    ConfigSnapshot own = config;
                    own.username = encodedName;
                    own.userToken = encodedToken;
                    return ComposeAuthenticate(own);
                });
            });
        });
    });
}

// A value whose line the file does not reach keeps what was stored before.
void Extension::AuthenticateFromFile() {
    GuardAction([&] {
        StartRequest([this] {
            GuardAction([&] {
                const CredentialLines lines = LoadCredentialsFile();
                std::optional<WideString> encodedName, encodedToken;
                if (lines.username) {
                    encodedName = UrlEncodeBytes(*lines.username);
                    StoreUsername(*encodedName);
                }
                if (lines.userToken) {
                    encodedToken = UrlEncodeBytes(*lines.userToken);
                    StoreUserToken(*encodedToken);
                }
                SendAndPost(RequestType::Auth, kAuthCondition, [&](const ConfigSnapshot& config) {
                    ConfigSnapshot own = config;
                    own.username = encodedName.value_or(config.username);
                    own.userToken = encodedToken.value_or(config.userToken);
                    return ComposeAuthenticate(own);
                });
            });
        });
    });
}

void Extension::FetchUserByName(const WideChar* username) {
    GuardAction([&] {
        StartComposedRequest(*this, RequestType::FetchUsers, kUsersCondition,
                             [name = CopyText(username)](const ConfigSnapshot& config) {
                                 return ComposeFetchUserByName(config, name);
                             });
    });
}

void Extension::FetchUserById(int userId) {
    GuardAction([&] {
        StartComposedRequest(*this, RequestType::FetchUsers, kUsersCondition,
                             [userId](const ConfigSnapshot& config) {
                                 return ComposeFetchUserById(config, userId);
                             });
    });
}
