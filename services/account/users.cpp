// Actions 0, 1, 3 and 4: authentication and user records.
#include "services/account/users.h"

#include "extension/query.h"
#include "extension/url_encode.h"
#include "platform/text_conversion.h"
#include "services/account/credentials_file.h"
#include "services/requests.h"

namespace {

// The service's avatar addresses begin with a 32-character base and two more
// characters before the part that names the image, and end in a 4-character
// file ending; only the part between is kept.
constexpr std::size_t kServiceAvatarPrefix = 34;
constexpr std::size_t kServiceAvatarEnding = 4;

}  // namespace

bool StoreGivenIdentity(Extension& ext, const RequestDescription&, ConfigSnapshot& config,
                        RequestArguments& arguments) {
    // The order is the one Authenticate passes: name first, token second.
    ext.StoreIdentity(UrlEncode(arguments.at(0).text), UrlEncode(arguments.at(1).text), config);
    return true;
}

bool StoreCredentialsFileIdentity(Extension& ext, const RequestDescription&, ConfigSnapshot& config,
                                  RequestArguments&) {
    // An unreadable file gives two absent lines. The identity stored before then stays, and the
    // true below still lets the request go out.
    const CredentialLines lines = LoadCredentialsFile();
    std::optional<WideString> username;
    std::optional<WideString> userToken;
    // Absent and empty differ. A file "x\nname" has no third line, so the token is left alone;
    // "x\nname\n" has an empty one, which replaces the stored token.
    if (lines.username) {
        username = UrlEncodeBytes(*lines.username);
    }
    if (lines.userToken) {
        // The line is encoded as raw bytes, since nothing has established which text encoding the
        // file uses.
        userToken = UrlEncodeBytes(*lines.userToken);
    }
    ext.StoreIdentity(std::move(username), std::move(userToken), config);
    return true;
}

std::optional<WideString> AvatarAddress(std::string_view avatarUrl, std::int32_t pathNumber) {
    if (avatarUrl.size() < kServiceAvatarPrefix) {
        return std::nullopt;
    }
    std::string_view kept = avatarUrl.substr(kServiceAvatarPrefix);
    // An address of 50 characters leaves 16 after the prefix and 12 after the ending. One of 36
    // leaves 2, too few to cut, and remove_suffix must not be asked for more than there is.
    if (kept.size() >= kServiceAvatarEnding) {
        kept.remove_suffix(kServiceAvatarEnding);
    }
    WideString address = platform::Utf8ToWide("https://" KESTROVE_AVATAR_HOST "/user-avatar/");
    address += DecimalText(pathNumber);
    // No slash is added after the number, so the kept part has to bring its own.
    address += platform::Utf8ToWide(kept);
    address += WIDE(".png");
    return address;
}

void Extension::Authenticate(const WideChar* username, const WideChar* userToken) {
    StartRequest(requests::kAuthenticate, {username, userToken});
}

void Extension::AuthenticateFromFile() {
    StartRequest(requests::kAuthenticateFromFile, {});
}

void Extension::FetchUserByName(const WideChar* username) {
    StartRequest(requests::kFetchUserByName, {username});
}

void Extension::FetchUserById(int userId) {
    StartRequest(requests::kFetchUserById, {userId});
}
