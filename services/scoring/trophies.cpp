// Actions 15 to 19; expressions 35 to 41. The three listings share one path,
// one answer kind and one condition.
#include "services/answer_fields.h"
#include "services/expressions.h"
#include "services/requests.h"

// Starts the trophy requests and reads the listed trophies back. The trophy ID travels as the sole
// list entry, and the two listings without an ID pass an empty list, so the request constant alone
// tells them apart. Getters take a position in the listing, not a trophy ID; GetTrophyId turns a
// position into the ID that AchieveTrophy and RevokeTrophy need.
void Extension::FetchTrophy(int trophyId) {
    StartRequest(requests::kFetchTrophy, {trophyId});
}

void Extension::FetchAllTrophies() {
    StartRequest(requests::kFetchAllTrophies, {});
}

void Extension::FetchAchievedTrophies() {
    StartRequest(requests::kFetchAchievedTrophies, {});
}

void Extension::AchieveTrophy(int trophyId) {
    StartRequest(requests::kAchieveTrophy, {trophyId});
}

void Extension::RevokeTrophy(int trophyId) {
    StartRequest(requests::kRevokeTrophy, {trophyId});
}

int Extension::GetTrophyCount() {
    return fields::Integer(*this, expressions::kTrophyCount);
}

const WideChar* Extension::GetTrophyTitle(int index) {
    return fields::Text(*this, expressions::kTrophyTitle, index);
}

int Extension::GetTrophyId(int index) {
    return fields::Integer(*this, expressions::kTrophyId, index);
}

const WideChar* Extension::GetTrophyDescription(int index) {
    return fields::Text(*this, expressions::kTrophyDescription, index);
}

const WideChar* Extension::GetTrophyDifficulty(int index) {
    return fields::Text(*this, expressions::kTrophyDifficulty, index);
}

const WideChar* Extension::GetTrophyImageUrl(int index) {
    return fields::Text(*this, expressions::kTrophyImageUrl, index);
}

// Text and not a flag, because the service answers either "false" or a time such as "2 days ago".
const WideChar* Extension::GetTrophyAchieved(int index) {
    return fields::Text(*this, expressions::kTrophyAchieved, index);
}
