#include <climits>

#include "services/account/users.h"
#include "tests/services/composition_case.h"

namespace {

class UsersComposition : public testing::TestWithParam<CompositionCase> {};

TEST_P(UsersComposition, ComposesPathAndQuery) {
    ExpectComposition(GetParam(), SignedInConfig());
}

INSTANTIATE_TEST_SUITE_P(
    Table, UsersComposition,
    testing::Values(
        CompositionCase{"AuthenticateSendsStoredIdentity", ComposeAuthenticate,
                        "/api/game/v1_2/users/auth/?game_id=g1&username=John+Smith"
                        "&user_token=t%26k"},
        CompositionCase{"AuthenticateWithEmptyIdentity",
                        [](const ConfigSnapshot& c) {
                            ConfigSnapshot empty = c;
                            empty.username.clear();
                            empty.userToken.clear();
                            return ComposeAuthenticate(empty);
                        },
                        "/api/game/v1_2/users/auth/?game_id=g1&username=&user_token="},
        CompositionCase{
            "ByNameEncodesAmpersandAndEquals",
            [](const ConfigSnapshot& c) { return ComposeFetchUserByName(c, WIDE("a&b=c d")); },
            "/api/game/v1_2/users/?game_id=g1&username=a%26b%3Dc+d"},
        CompositionCase{"ByNameEmpty",
                        [](const ConfigSnapshot& c) { return ComposeFetchUserByName(c, {}); },
                        "/api/game/v1_2/users/?game_id=g1&username="},
        CompositionCase{
            "ByNameSendsNoIdentity",
            [](const ConfigSnapshot& c) { return ComposeFetchUserByName(c, WIDE("Ann")); },
            "/api/game/v1_2/users/?game_id=g1&username=Ann"},
        CompositionCase{"ByIdZero",
                        [](const ConfigSnapshot& c) { return ComposeFetchUserById(c, 0); },
                        "/api/game/v1_2/users/?game_id=g1&user_id=0"},
        CompositionCase{"ByIdNegative",
                        [](const ConfigSnapshot& c) { return ComposeFetchUserById(c, -5); },
                        "/api/game/v1_2/users/?game_id=g1&user_id=-5"},
        CompositionCase{"ByIdMinusOneIsNoMarker",
                        [](const ConfigSnapshot& c) { return ComposeFetchUserById(c, -1); },
                        "/api/game/v1_2/users/?game_id=g1&user_id=-1"},
        CompositionCase{"ByIdLowest",
                        [](const ConfigSnapshot& c) { return ComposeFetchUserById(c, INT_MIN); },
                        "/api/game/v1_2/users/?game_id=g1&user_id=-2147483648"},
        CompositionCase{"ByIdHighest",
                        [](const ConfigSnapshot& c) { return ComposeFetchUserById(c, INT_MAX); },
                        "/api/game/v1_2/users/?game_id=g1&user_id=2147483647"},
        CompositionCase{"GameIdFromPropertyGoesInAsTyped",
                        [](const ConfigSnapshot& c) {
                            ConfigSnapshot typed = c;
                            typed.gameId = WIDE("my game");
                            return ComposeFetchUserById(typed, 7);
                        },
                        "/api/game/v1_2/users/?game_id=my game&user_id=7"}),
    CaseName);

}  // namespace
