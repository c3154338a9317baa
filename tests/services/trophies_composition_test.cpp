/*
 * Checks the targets of the trophy requests by passing each row to ExpectComposition, with the
 * common parts of the expected text put together by a helper.
 */
#include <climits>

#include "tests/services/composition_case.h"

namespace {

using namespace requests;

class TrophiesComposition : public Composition {};

TEST_P(TrophiesComposition, ComposesPathAndQuery) {
    ExpectComposition(GetParam());
}

// Begins with the question mark because the resource goes between the path and this part.
constexpr const char* kIdentity = "?game_id=g1&username=John+Smith&user_token=t%26k";

// A resource must bring its own closing slash; an empty one addresses the trophy list itself.
std::string Trophies(const char* resource, const char* rest) {
    return std::string("/api/game/v1_2/trophies/") + resource + kIdentity + rest;
}

// A trophy ID has no "absent" value, so 0 and -1 are both sent. The last row is written out
// because the helper's identity is a signed-in one.
INSTANTIATE_TEST_SUITE_P(
    Table, TrophiesComposition,
    testing::Values(
        CompositionCase{"One", &kFetchTrophy, {12}, Trophies("", "&trophy_id=12")},
        CompositionCase{"OneZero", &kFetchTrophy, {0}, Trophies("", "&trophy_id=0")},
        CompositionCase{"OneMinusOneIsSent", &kFetchTrophy, {-1}, Trophies("", "&trophy_id=-1")},
        CompositionCase{"All", &kFetchAllTrophies, {}, Trophies("", "")},
        CompositionCase{"Achieved", &kFetchAchievedTrophies, {}, Trophies("", "&achieved=true")},
        CompositionCase{"Achieve", &kAchieveTrophy, {3}, Trophies("add-achieved/", "&trophy_id=3")},
        CompositionCase{"RevokeLowest",
                        &kRevokeTrophy,
                        {INT_MIN},
                        Trophies("remove-achieved/", "&trophy_id=-2147483648")},
        CompositionCase{"AchieveBeforeAuthentication",
                        &kAchieveTrophy,
                        {3},
                        "/api/game/v1_2/trophies/add-achieved/?game_id=g1&username=&user_token="
                        "&trophy_id=3",
                        AnonymousConfig()}),
    CaseName);

}  // namespace
