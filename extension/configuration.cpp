// The configuration strings are shared by the main thread and the request
// threads. configMutex is held for one copy or one update only, never while a
// request is sent or a file is read, so the main thread (the game's events
// read and write these strings) never waits long for it.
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

void Extension::StoreIdentity(std::optional<WideString> encodedUsername,
                              std::optional<WideString> encodedUserToken, ConfigSnapshot& config) {
    {
        std::lock_guard lock(configMutex);
        if (encodedUsername)
            username.swap(*encodedUsername);
        if (encodedUserToken)
            userToken.swap(*encodedUserToken);
        config.username = username;
        config.userToken = userToken;
    }
    // The old values, now in the arguments, are released outside the lock.
}

void Extension::SetGuestName(const WideChar* text) {
    Assign(guestName, UrlEncode(TextOrEmpty(text)));
}

void Extension::SetGameId(const WideChar* text) {
    Assign(gameId, UrlEncode(TextOrEmpty(text)));
}

// Stored as given, like the property: the key is signed as the service holds
// it, and an encoded key would sign wrongly once it holds a reserved character.
void Extension::SetPrivateKey(const WideChar* text) {
    Assign(privateKey, WideString(TextOrEmpty(text)));
}
