// Actions 15 to 19; expressions 35 to 41. The three listings share one path,
// one answer kind and one condition.
#include "services/answer_fields.h"
#include "services/requests.h"

namespace {

constexpr RequestType kKind = RequestType::FetchTrophies;
constexpr const char* kList = "trophies";

}  // namespace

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
    return fields::Count(*this, kKind, kList);
}

const WideChar* Extension::GetTrophyTitle(int index) {
    return fields::ElementText(*this, kKind, kList, index, "title");
}

int Extension::GetTrophyId(int index) {
    return fields::ElementIntegerFromText(*this, kKind, kList, index, "id");
}

const WideChar* Extension::GetTrophyDescription(int index) {
    return fields::ElementText(*this, kKind, kList, index, "description");
}

const WideChar* Extension::GetTrophyDifficulty(int index) {
    return fields::ElementText(*this, kKind, kList, index, "difficulty");
}

const WideChar* Extension::GetTrophyImageUrl(int index) {
    return fields::ElementText(*this, kKind, kList, index, "image_url");
}

const WideChar* Extension::GetTrophyAchieved(int index) {
    return fields::ElementText(*this, kKind, kList, index, "achieved");
}
