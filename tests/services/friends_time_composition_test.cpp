/*
 * Checks the path and query composed for the friends and time requests, one table row per test.
 * Each row pairs a request and its arguments with the exact target expected.
 */
#include "tests/services/composition_case.h"

namespace {

using namespace requests;

class FriendsTimeComposition : public Composition {};

TEST_P(FriendsTimeComposition, ComposesPathAndQuery) {
    ExpectComposition(GetParam());
}

// Without an identity the friends request still carries both parameters, empty, while the time
// request leaves them out. In the first row %26 keeps the token's ampersand from ending the
// parameter.
INSTANTIATE_TEST_SUITE_P(
    Table, FriendsTimeComposition,
    testing::Values(CompositionCase{"Friends",
                                    &kFetchFriends,
                                    {},
                                    "/api/game/v1_2/friends/?game_id=g1&username=John+Smith"
                                    "&user_token=t%26k"},
                    CompositionCase{"FriendsBeforeAuthentication",
                                    &kFetchFriends,
                                    {},
                                    "/api/game/v1_2/friends/?game_id=g1&username=&user_token=",
                                    AnonymousConfig()},
                    CompositionCase{"TimeSendsNoIdentityEvenWhenSignedIn",
                                    &kFetchTime,
                                    {},
                                    "/api/game/v1_2/time/?game_id=g1"}),
    CaseName);

}  // namespace
