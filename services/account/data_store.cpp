// Actions 20 to 29; expressions 42 to 45. Both scopes share paths and answer
// kinds; only the identity pieces and the condition number tell them apart.
#include "services/account/data_store.h"

#include "extension/guarded_member.h"
#include "extension/url_encode.h"
#include "services/answer_fields.h"

namespace {

constexpr WideStringView kFetchPath = WIDE("/api/game/v1_2/data-store/?game_id=");
constexpr WideStringView kKeysPath = WIDE("/api/game/v1_2/data-store/get-keys/?game_id=");
constexpr WideStringView kRemovePath = WIDE("/api/game/v1_2/data-store/remove/?game_id=");
constexpr WideStringView kSetPath = WIDE("/api/game/v1_2/data-store/set/?game_id=");
constexpr WideStringView kUpdatePath = WIDE("/api/game/v1_2/data-store/update/?game_id=");

// Conditions of the game's store; the player's store fires each five later.
constexpr std::int32_t kFetchCondition = 13;
constexpr std::int32_t kKeysCondition = 14;
constexpr std::int32_t kRemoveCondition = 15;
constexpr std::int32_t kSetCondition = 16;
constexpr std::int32_t kUpdateCondition = 17;

std::int32_t ConditionFor(DataScope scope, std::int32_t gameCondition) {
    return scope == DataScope::Game ? gameCondition : gameCondition + 5;
}

void StartFetch(Extension& ext, DataScope scope, const WideChar* key) {
    StartComposedRequest(ext, RequestType::FetchData, ConditionFor(scope, kFetchCondition),
                         [scope, key = CopyText(key)](const ConfigSnapshot& config) {
                             return ComposeFetchData(config, scope, key);
                         });
}

void StartGetKeys(Extension& ext, DataScope scope, const WideChar* pattern) {
    StartComposedRequest(ext, RequestType::GetDataKeys, ConditionFor(scope, kKeysCondition),
                         [scope, pattern = CopyText(pattern)](const ConfigSnapshot& config) {
                             return ComposeGetDataKeys(config, scope, pattern);
                         });
}

void StartRemove(Extension& ext, DataScope scope, const WideChar* key) {
    StartComposedRequest(ext, RequestType::RemoveData, ConditionFor(scope, kRemoveCondition),
                         [scope, key = CopyText(key)](const ConfigSnapshot& config) {
                             return ComposeRemoveData(config, scope, key);
                         });
}

void StartSet(Extension& ext, DataScope scope, const WideChar* key, const WideChar* data) {
    StartComposedRequest(
        ext, RequestType::SetData, ConditionFor(scope, kSetCondition),
        [scope, key = CopyText(key), data = CopyText(data)](const ConfigSnapshot& config) {
            return ComposeSetData(config, scope, key, data);
        });
}

void StartUpdate(Extension& ext, DataScope scope, const WideChar* key, const WideChar* value,
                 const WideChar* operation) {
    StartComposedRequest(ext, RequestType::UpdateData, ConditionFor(scope, kUpdateCondition),
                         [scope, key = CopyText(key), value = CopyText(value),
                          operation = CopyText(operation)](const ConfigSnapshot& config) {
                             return ComposeUpdateData(config, scope, key, value, operation);
                         });
}

}  // namespace

QueryBuilder DataStoreQuery(WideStringView pathLiteral, const ConfigSnapshot& config,
                            DataScope scope) {
    QueryBuilder query(pathLiteral, config.gameId);
    if (scope == DataScope::Player) {
        query.Raw("username", config.username).Raw("user_token", config.userToken);
    }
    return query;
}

WideString ComposeFetchData(const ConfigSnapshot& config, DataScope scope, WideStringView key) {
    return DataStoreQuery(kFetchPath, config, scope).Text("key", key).Take();
}

WideString ComposeGetDataKeys(const ConfigSnapshot& config, DataScope scope,
                              WideStringView pattern) {
    QueryBuilder query = DataStoreQuery(kKeysPath, config, scope);
    // Tested on the encoded form: a pattern that begins with NUL encodes to nothing.
    const WideString encoded = UrlEncode(pattern);
    if (!encoded.empty()) {
        query.Raw("pattern", encoded);
    }
    return query.Take();
}

WideString ComposeRemoveData(const ConfigSnapshot& config, DataScope scope, WideStringView key) {
    return DataStoreQuery(kRemovePath, config, scope).Text("key", key).Take();
}

WideString ComposeSetData(const ConfigSnapshot& config, DataScope scope, WideStringView key,
                          WideStringView data) {
    return DataStoreQuery(kSetPath, config, scope).Text("key", key).Text("data", data).Take();
}

WideString ComposeUpdateData(const ConfigSnapshot& config, DataScope scope, WideStringView key,
                             WideStringView value, WideStringView operation) {
    return DataStoreQuery(kUpdatePath, config, scope)
        .Text("key", key)
        .Text("value", value)
        .Text("operation", operation)
        .Take();
}

void Extension::FetchGameData(const WideChar* key) {
    GuardAction([&] { StartFetch(*this, DataScope::Game, key); });
}

void Extension::GetGameDataKeys(const WideChar* pattern) {
    GuardAction([&] { StartGetKeys(*this, DataScope::Game, pattern); });
}

void Extension::RemoveGameData(const WideChar* key) {
    GuardAction([&] { StartRemove(*this, DataScope::Game, key); });
}

void Extension::SetGameData(const WideChar* key, const WideChar* data) {
    GuardAction([&] { StartSet(*this, DataScope::Game, key, data); });
}

void Extension::UpdateGameData(const WideChar* key, const WideChar* value,
                               const WideChar* operation) {
    GuardAction([&] { StartUpdate(*this, DataScope::Game, key, value, operation); });
}

void Extension::FetchPlayerData(const WideChar* key) {
    GuardAction([&] { StartFetch(*this, DataScope::Player, key); });
}

void Extension::GetPlayerDataKeys(const WideChar* pattern) {
    GuardAction([&] { StartGetKeys(*this, DataScope::Player, pattern); });
}

void Extension::RemovePlayerData(const WideChar* key) {
    GuardAction([&] { StartRemove(*this, DataScope::Player, key); });
}

void Extension::SetPlayerData(const WideChar* key, const WideChar* data) {
    GuardAction([&] { StartSet(*this, DataScope::Player, key, data); });
}

void Extension::UpdatePlayerData(const WideChar* key, const WideChar* value,
                                 const WideChar* operation) {
    GuardAction([&] { StartUpdate(*this, DataScope::Player, key, value, operation); });
}

const WideChar* Extension::GetData() {
    return fields::MemberText(*this, RequestType::FetchData, "data");
}

int Extension::GetDataKeyCount() {
    return fields::Count(*this, RequestType::GetDataKeys, "keys");
}

const WideChar* Extension::GetDataKey(int index) {
    return fields::ElementText(*this, RequestType::GetDataKeys, "keys", index, "key");
}

const WideChar* Extension::GetUpdatedData() {
    return fields::MemberText(*this, RequestType::UpdateData, "data");
}
