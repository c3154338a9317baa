#include "services/account/friends_time.h"
#include "tests/services/composition_case.h"

namespace {

class FriendsTimeComposition : public testing::TestWithParam<CompositionCase> {};

TEST_P(FriendsTimeComposition, ComposesPathAndQuery) {
    ExpectComposition(GetParam(), SignedInConfig());
}

INSTANTIATE_TEST_SUITE_P(
    Table, FriendsTimeComposition,
    testing::Values(CompositionCase{"Friends", ComposeFetchFriends,
                                    "/api/game/v1_2/friends/?game_id=g1&username=John+Smith"
                                    "&user_token=t%26k"},
                    CompositionCase{"FriendsBeforeAuthentication",
                                    [](const ConfigSnapshot&) {
                                        return ComposeFetchFriends(AnonymousConfig());
                                    },
                                    "/api/game/v1_2/friends/?game_id=g1&username=&user_token="},
                    CompositionCase{"TimeSendsNoIdentityEvenWhenSignedIn", ComposeFetchTime,
                                    "/api/game/v1_2/time/?game_id=g1"}),
    CaseName);

}  // namespace
