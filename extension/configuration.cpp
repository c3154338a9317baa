// The configuration strings are shared by the main thread and the request
// threads. configMutex is held for one copy or one assignment only, never
// while a request is sent or a file is read: the main thread holds queueMutex
// during delivery and the game's events then read and write these strings.
#include <utility>

#include "extension/extension.h"
#include "extension/url_encode.h"

namespace {

// The runtime may hand a null text; it reads as empty.
WideStringView TextOrEmpty(const WideChar* text) {
    return text ? WideStringView(text) : WideStringView();
}

}  // namespace

ConfigSnapshot Extension::Config() const {
    std::lock_guard lock(configMutex);
    return ConfigSnapshot{baseUrl, gameId, privateKey, username, userToken, guestName};
}

WideString Extension::ConfigValue(const WideString& field) const {
    std::lock_guard lock(configMutex);
    return field;
}

void Extension::Assign(WideString& field, WideString value) {
    {
        std::lock_guard lock(configMutex);
        field.swap(value);
    }
    // `value` now holds the old text, released outside the lock.
}

void Extension::StoreIdentity(WideString encodedUsername, WideString encodedUserToken) {
    {
        std::lock_guard lock(configMutex);
        username.swap(encodedUsername);
        userToken.swap(encodedUserToken);
    }
}

void Extension::StoreUsername(WideString encodedUsername) {
    Assign(username, std::move(encodedUsername));
}

void Extension::StoreUserToken(WideString encodedUserToken) {
    Assign(userToken, std::move(encodedUserToken));
}

void Extension::SetGuestName(const WideChar* text) {
    Assign(guestName, UrlEncode(TextOrEmpty(text)));
}

void Extension::SetGameId(const WideChar* text) {
    Assign(gameId, UrlEncode(TextOrEmpty(text)));
}

void Extension::SetPrivateKey(const WideChar* text) {
    Assign(privateKey, UrlEncode(TextOrEmpty(text)));
}
