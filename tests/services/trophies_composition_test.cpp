#include <climits>

#include "services/scoring/trophies.h"
#include "tests/services/composition_case.h"

namespace {

class TrophiesComposition : public testing::TestWithParam<CompositionCase> {};

TEST_P(TrophiesComposition, ComposesPathAndQuery) {
    ExpectComposition(GetParam(), SignedInConfig());
}

constexpr const char* kIdentity = "?game_id=g1&username=John+Smith&user_token=t%26k";

std::string Trophies(const char* resource, const char* rest) {
    return std::string("/api/game/v1_2/trophies/") + resource + kIdentity + rest;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrophiesComposition,
    testing::Values(
        CompositionCase{"One", [](const ConfigSnapshot& c) { return ComposeFetchTrophy(c, 12); },
                        Trophies("", "&trophy_id=12")},
        CompositionCase{"OneZero", [](const ConfigSnapshot& c) { return ComposeFetchTrophy(c, 0); },
                        Trophies("", "&trophy_id=0")},
        CompositionCase{"OneMinusOneIsSent",
                        [](const ConfigSnapshot& c) { return ComposeFetchTrophy(c, -1); },
                        Trophies("", "&trophy_id=-1")},
        CompositionCase{"All", ComposeFetchAllTrophies, Trophies("", "")},
        CompositionCase{"Achieved", ComposeFetchAchievedTrophies, Trophies("", "&achieved=true")},
        CompositionCase{"Achieve",
                        [](const ConfigSnapshot& c) { return ComposeAchieveTrophy(c, 3); },
                        Trophies("add-achieved/", "&trophy_id=3")},
        CompositionCase{"RevokeLowest",
                        [](const ConfigSnapshot& c) { return ComposeRevokeTrophy(c, INT_MIN); },
                        Trophies("remove-achieved/", "&trophy_id=-2147483648")},
        CompositionCase{
            "AchieveBeforeAuthentication",
            [](const ConfigSnapshot&) { return ComposeAchieveTrophy(AnonymousConfig(), 3); },
            "/api/game/v1_2/trophies/add-achieved/?game_id=g1&username=&user_token="
            "&trophy_id=3"}),
    CaseName);

}  // namespace
