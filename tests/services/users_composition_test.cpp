/*
 * Checks the path and query composed for the user requests, as one table. Each CompositionCase
 * gives a test name, a request, its arguments and the exact text expected, and the single test
 * body hands it to ExpectComposition. A case may end with a config of its own, for an anonymous
 * player or another game id. The expected texts have user names and tokens form-encoded (space as
 * +, & as %26, = as %3D), while the game id goes in unencoded.
 */
#include <climits>

#include "tests/services/composition_case.h"

namespace {

using namespace requests;

// Changes nothing but the game id of the signed-in config, so a differing result can only come
// from that field.
ConfigSnapshot WithGameId(const WideChar* gameId) {
    ConfigSnapshot config = SignedInConfig();
    config.gameId = gameId;
    return config;
}

// An empty class of its own gives the suite its name and ties the table below to these tests
// alone.
class UsersComposition : public Composition {};

TEST_P(UsersComposition, ComposesPathAndQuery) {
    ExpectComposition(GetParam());
}

// Google Test needs the names that CaseName returns to be unique and valid in a test name. The id
// cases include 0, -1 and both ends of int, so that no value is taken for a missing argument.
INSTANTIATE_TEST_SUITE_P(
    Table, UsersComposition,
    testing::Values(
        CompositionCase{"AuthenticateSendsStoredIdentity",
                        &kAuthenticate,
                        {},
                        "/api/game/v1_2/users/auth/?game_id=g1&username=John+Smith"
                        "&user_token=t%26k"},
        CompositionCase{"AuthenticateWithEmptyIdentity",
                        &kAuthenticate,
                        {},
                        "/api/game/v1_2/users/auth/?game_id=g1&username=&user_token=",
                        AnonymousConfig()},
        CompositionCase{"ByNameEncodesAmpersandAndEquals",
                        &kFetchUserByName,
                        {WIDE("a&b=c d")},
                        "/api/game/v1_2/users/?game_id=g1&username=a%26b%3Dc+d"},
        CompositionCase{"ByNameEmpty",
                        &kFetchUserByName,
                        {WIDE("")},
                        "/api/game/v1_2/users/?game_id=g1&username="},
        CompositionCase{"ByNameSendsNoIdentity",
                        &kFetchUserByName,
                        {WIDE("Ann")},
                        "/api/game/v1_2/users/?game_id=g1&username=Ann"},
        CompositionCase{
            "ByIdZero", &kFetchUserById, {0}, "/api/game/v1_2/users/?game_id=g1&user_id=0"},
        CompositionCase{
            "ByIdNegative", &kFetchUserById, {-5}, "/api/game/v1_2/users/?game_id=g1&user_id=-5"},
        CompositionCase{"ByIdMinusOneIsNoMarker",
                        &kFetchUserById,
                        {-1},
                        "/api/game/v1_2/users/?game_id=g1&user_id=-1"},
        CompositionCase{"ByIdLowest",
                        &kFetchUserById,
                        {INT_MIN},
                        "/api/game/v1_2/users/?game_id=g1&user_id=-2147483648"},
        CompositionCase{"ByIdHighest",
                        &kFetchUserById,
                        {INT_MAX},
                        "/api/game/v1_2/users/?game_id=g1&user_id=2147483647"},
        CompositionCase{"GameIdFromPropertyGoesInAsTyped",
                        &kFetchUserById,
                        {7},
                        "/api/game/v1_2/users/?game_id=my game&user_id=7",
                        WithGameId(WIDE("my game"))}),
    CaseName);

}  // namespace
