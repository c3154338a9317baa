#include <climits>

#include "services/scoring/scores.h"
#include "services/scoring/tables_ranks.h"
#include "tests/services/composition_case.h"

namespace {

ConfigSnapshot With(WideString username, WideString userToken, WideString guestName) {
    ConfigSnapshot config = SignedInConfig();
    config.username = std::move(username);
    config.userToken = std::move(userToken);
    config.guestName = std::move(guestName);
    return config;
}

class ScoresComposition : public testing::TestWithParam<CompositionCase> {};

TEST_P(ScoresComposition, ComposesPathAndQuery) {
    ExpectComposition(GetParam(), SignedInConfig());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScoresComposition,
    testing::Values(
        CompositionCase{"AddWithoutTableOrExtraData",
                        [](const ConfigSnapshot& c) {
                            return ComposeAddScore(c, WIDE("100 points"), 100, -1, {});
                        },
                        "/api/game/v1_2/scores/add/?game_id=g1&username=John+Smith"
                        "&user_token=t%26k&score=100+points&sort=100"},
        CompositionCase{
            "AddWithTableZero",
            [](const ConfigSnapshot& c) { return ComposeAddScore(c, WIDE("5"), 5, 0, {}); },
            "/api/game/v1_2/scores/add/?game_id=g1&username=John+Smith"
            "&user_token=t%26k&score=5&sort=5&table_id=0"},
        CompositionCase{
            "AddNegativeSortAndTable",
            [](const ConfigSnapshot& c) { return ComposeAddScore(c, WIDE("x"), -15, -2, {}); },
            "/api/game/v1_2/scores/add/?game_id=g1&username=John+Smith"
            "&user_token=t%26k&score=x&sort=-15&table_id=-2"},
        CompositionCase{
            "AddSortMinusOneIsSent",
            [](const ConfigSnapshot& c) { return ComposeAddScore(c, WIDE("x"), -1, -1, {}); },
            "/api/game/v1_2/scores/add/?game_id=g1&username=John+Smith"
            "&user_token=t%26k&score=x&sort=-1"},
        CompositionCase{
            "AddLowestIntegers",
            [](const ConfigSnapshot& c) { return ComposeAddScore(c, {}, INT_MIN, INT_MIN, {}); },
            "/api/game/v1_2/scores/add/?game_id=g1&username=John+Smith"
            "&user_token=t%26k&score=&sort=-2147483648&table_id=-2147483648"},
        CompositionCase{"AddExtraDataCannotSplitTheQuery",
                        [](const ConfigSnapshot& c) {
                            return ComposeAddScore(c, WIDE("1"), 1, 3, WIDE("a=1&b=2 c"));
                        },
                        "/api/game/v1_2/scores/add/?game_id=g1&username=John+Smith"
                        "&user_token=t%26k&score=1&sort=1&table_id=3"
                        "&extra_data=a%3D1%26b%3D2+c"},
        CompositionCase{"AddExtraDataOfBlanksIsSent",
                        [](const ConfigSnapshot& c) {
                            return ComposeAddScore(c, WIDE(" "), 1, -1, WIDE("  "));
                        },
                        "/api/game/v1_2/scores/add/?game_id=g1&username=John+Smith"
                        "&user_token=t%26k&score=+&sort=1&extra_data=++"},
        CompositionCase{"AddBeforeAuthenticationSendsEmptyIdentity",
                        [](const ConfigSnapshot&) {
                            return ComposeAddScore(AnonymousConfig(), WIDE("1"), 1, -1, {});
                        },
                        "/api/game/v1_2/scores/add/?game_id=g1&username=&user_token="
                        "&score=1&sort=1"},
        CompositionCase{"GuestSendsGuestNameOnly",
                        [](const ConfigSnapshot& c) {
                            return ComposeAddGuestScore(c, WIDE("9"), 9, 4, WIDE("e"));
                        },
                        "/api/game/v1_2/scores/add/?game_id=g1&guest=Guest+One&score=9&sort=9"
                        "&table_id=4&extra_data=e"},
        CompositionCase{"GuestWithEmptyGuestName",
                        [](const ConfigSnapshot&) {
                            return ComposeAddGuestScore(AnonymousConfig(), WIDE("9"), 9, -1, {});
                        },
                        "/api/game/v1_2/scores/add/?game_id=g1&guest=&score=9&sort=9"},
        CompositionCase{
            "ListAllAbsent",
            [](const ConfigSnapshot& c) { return ComposeFetchScores(c, -1, -1, -1, -1); },
            "/api/game/v1_2/scores/?game_id=g1"},
        CompositionCase{
            "ListLimitOnly",
            [](const ConfigSnapshot& c) { return ComposeFetchScores(c, -1, 10, -1, -1); },
            "/api/game/v1_2/scores/?game_id=g1&limit=10"},
        CompositionCase{
            "ListAllPresentInOrder",
            [](const ConfigSnapshot& c) { return ComposeFetchScores(c, 0, -2, 0, INT_MIN); },
            "/api/game/v1_2/scores/?game_id=g1&table_id=0&limit=-2&better_than=0"
            "&worse_than=-2147483648"},
        CompositionCase{
            "AsPlayerWithFullIdentity",
            [](const ConfigSnapshot& c) { return ComposeFetchScoresAsPlayer(c, 2, -1, -1, 50); },
            "/api/game/v1_2/scores/?game_id=g1&username=John+Smith&user_token=t%26k"
            "&table_id=2&worse_than=50"},
        CompositionCase{"AsPlayerWithoutTokenFallsBackToGuest",
                        [](const ConfigSnapshot&) {
                            return ComposeFetchScoresAsPlayer(
                                With(WIDE("John"), {}, WIDE("Guest+One")), -1, -1, -1, -1);
                        },
                        "/api/game/v1_2/scores/?game_id=g1&guest=Guest+One"},
        CompositionCase{"AsPlayerWithoutNameFallsBackToGuest",
                        [](const ConfigSnapshot&) {
                            return ComposeFetchScoresAsPlayer(With({}, WIDE("tok"), WIDE("G")), -1,
                                                              1, -1, -1);
                        },
                        "/api/game/v1_2/scores/?game_id=g1&guest=G&limit=1"},
        CompositionCase{"AsPlayerWithNoIdentityIsPlainList",
                        [](const ConfigSnapshot&) {
                            return ComposeFetchScoresAsPlayer(With(WIDE("John"), {}, {}), -1, 10,
                                                              -1, -1);
                        },
                        "/api/game/v1_2/scores/?game_id=g1&limit=10"},
        CompositionCase{"AsPlayerPrefersUserOverGuest",
                        [](const ConfigSnapshot&) {
                            return ComposeFetchScoresAsPlayer(With(WIDE("A"), WIDE("B"), WIDE("G")),
                                                              -1, -1, -1, -1);
                        },
                        "/api/game/v1_2/scores/?game_id=g1&username=A&user_token=B"}),
    CaseName);

class TablesRanksComposition : public testing::TestWithParam<CompositionCase> {};

TEST_P(TablesRanksComposition, ComposesPathAndQuery) {
    ExpectComposition(GetParam(), SignedInConfig());
}

INSTANTIATE_TEST_SUITE_P(
    Table, TablesRanksComposition,
    testing::Values(
        CompositionCase{"RankWithoutTable",
                        [](const ConfigSnapshot& c) { return ComposeFetchRank(c, 120, -1); },
                        "/api/game/v1_2/scores/get-rank/?game_id=g1&sort=120"},
        CompositionCase{"RankWithTableZero",
                        [](const ConfigSnapshot& c) { return ComposeFetchRank(c, 120, 0); },
                        "/api/game/v1_2/scores/get-rank/?game_id=g1&sort=120&table_id=0"},
        CompositionCase{"RankSortMinusOneIsSent",
                        [](const ConfigSnapshot& c) { return ComposeFetchRank(c, -1, 7); },
                        "/api/game/v1_2/scores/get-rank/?game_id=g1&sort=-1&table_id=7"},
        CompositionCase{
            "RankLowestIntegers",
            [](const ConfigSnapshot& c) { return ComposeFetchRank(c, INT_MIN, INT_MIN); },
            "/api/game/v1_2/scores/get-rank/?game_id=g1&sort=-2147483648"
            "&table_id=-2147483648"},
        CompositionCase{"TablesSendGameIdOnly", ComposeFetchScoreTables,
                        "/api/game/v1_2/scores/tables/?game_id=g1"}),
    CaseName);

}  // namespace
