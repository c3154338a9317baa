// Actions 20 to 29; expressions 42 to 45. Both stores share paths and answer
// kinds; only the identity and the condition tell them apart.
#include "services/answer_fields.h"
#include "services/expressions.h"
#include "services/requests.h"

// Arguments are matched by position: a parameter in the request's description names its argument
// by index, so the order inside the braces is part of the request.
void Extension::FetchGameData(const WideChar* key) {
    StartRequest(requests::kFetchGameData, {key});
}

void Extension::GetGameDataKeys(const WideChar* pattern) {
    StartRequest(requests::kGetGameDataKeys, {pattern});
}

void Extension::RemoveGameData(const WideChar* key) {
    StartRequest(requests::kRemoveGameData, {key});
}

void Extension::SetGameData(const WideChar* key, const WideChar* data) {
    StartRequest(requests::kSetGameData, {key, data});
}

// Key, value and operation are arguments 0, 1 and 2. UpdateGameDataFromFile keeps the same order
// with a path in place 1.
void Extension::UpdateGameData(const WideChar* key, const WideChar* value,
                               const WideChar* operation) {
    StartRequest(requests::kUpdateGameData, {key, value, operation});
}

// The arguments equal those of FetchGameData; the description passed is what selects the player's
// store.
void Extension::FetchPlayerData(const WideChar* key) {
    StartRequest(requests::kFetchPlayerData, {key});
}

void Extension::GetPlayerDataKeys(const WideChar* pattern) {
    StartRequest(requests::kGetPlayerDataKeys, {pattern});
}

void Extension::RemovePlayerData(const WideChar* key) {
    StartRequest(requests::kRemovePlayerData, {key});
}

void Extension::SetPlayerData(const WideChar* key, const WideChar* data) {
    StartRequest(requests::kSetPlayerData, {key, data});
}

void Extension::UpdatePlayerData(const WideChar* key, const WideChar* value,
                                 const WideChar* operation) {
    StartRequest(requests::kUpdatePlayerData, {key, value, operation});
}

// Reads the "data" of a FetchData answer. After an update the kind differs, and GetUpdatedData is
// the one to call.
const WideChar* Extension::GetData() {
    return fields::Text(*this, expressions::kData);
}

int Extension::GetDataKeyCount() {
    return fields::Integer(*this, expressions::kDataKeyCount);
}

// The index is a position in the current key list: with three keys, 0 to 2 name one and 3 gives
// the empty text.
const WideChar* Extension::GetDataKey(int index) {
    return fields::Text(*this, expressions::kDataKey, index);
}

const WideChar* Extension::GetUpdatedData() {
    return fields::Text(*this, expressions::kUpdatedData);
}
