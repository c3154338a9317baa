// Actions 15 to 19; expressions 35 to 41. The three listings share one path,
// one answer kind and one condition.
#include "services/scoring/trophies.h"

#include "extension/guarded_member.h"
#include "services/answer_fields.h"
#include "services/player_identity.h"

namespace {

constexpr WideStringView kListPath = WIDE("/api/game/v1_2/trophies/?game_id=");
constexpr WideStringView kAchievePath = WIDE("/api/game/v1_2/trophies/add-achieved/?game_id=");
constexpr WideStringView kRevokePath = WIDE("/api/game/v1_2/trophies/remove-achieved/?game_id=");
constexpr std::int32_t kListCondition = 10;
constexpr RequestType kKind = RequestType::FetchTrophies;
constexpr const char* kList = "trophies";

template <WideString (*Compose)(const ConfigSnapshot&, std::int32_t)>
void StartWithTrophy(Extension& ext, RequestType type, std::int32_t conditionId, int trophyId) {
    GuardAction([&] {
        StartComposedRequest(ext, type, conditionId, [trophyId](const ConfigSnapshot& config) {
            return Compose(config, trophyId);
        });
    });
}

}  // namespace

WideString ComposeFetchTrophy(const ConfigSnapshot& config, std::int32_t trophyId) {
    return PlayerQuery(kListPath, config).Integer("trophy_id", trophyId).Take();
}

WideString ComposeFetchAllTrophies(const ConfigSnapshot& config) {
    return PlayerQuery(kListPath, config).Take();
}

WideString ComposeFetchAchievedTrophies(const ConfigSnapshot& config) {
    return PlayerQuery(kListPath, config).Piece("&achieved=true").Take();
}

WideString ComposeAchieveTrophy(const ConfigSnapshot& config, std::int32_t trophyId) {
    return PlayerQuery(kAchievePath, config).Integer("trophy_id", trophyId).Take();
}

WideString ComposeRevokeTrophy(const ConfigSnapshot& config, std::int32_t trophyId) {
    return PlayerQuery(kRevokePath, config).Integer("trophy_id", trophyId).Take();
}

void Extension::FetchTrophy(int trophyId) {
    StartWithTrophy<ComposeFetchTrophy>(*this, kKind, kListCondition, trophyId);
}

void Extension::FetchAllTrophies() {
    GuardAction(
        [&] { StartComposedRequest(*this, kKind, kListCondition, ComposeFetchAllTrophies); });
}

void Extension::FetchAchievedTrophies() {
    GuardAction(
        [&] { StartComposedRequest(*this, kKind, kListCondition, ComposeFetchAchievedTrophies); });
}

void Extension::AchieveTrophy(int trophyId) {
    StartWithTrophy<ComposeAchieveTrophy>(*this, RequestType::AchieveTrophy, 11, trophyId);
}

void Extension::RevokeTrophy(int trophyId) {
    StartWithTrophy<ComposeRevokeTrophy>(*this, RequestType::RevokeTrophy, 12, trophyId);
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
