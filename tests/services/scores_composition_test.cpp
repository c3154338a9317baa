/*
 * Checks the exact request target, path and query, that each score, rank and score table request
 * composes from its arguments and a configuration snapshot. A row holds a case name, a request
 * description, the action's arguments in order and the expected target, with a snapshot of its own
 * where the identity matters. The two parameterized suites hand their rows to ExpectComposition,
 * so a new case is a new row and needs no new test body. Targets are compared as text, which makes
 * the order of the query keys part of what is tested.
 */
#include <climits>

#include "tests/services/composition_case.h"

namespace {

using namespace requests;

// The three texts go into the query as they stand, so they must be given already encoded: the
// guest name "Guest+One" comes out as "guest=Guest+One", its plus sign not escaped again. Action
// arguments differ, as they are encoded during composition.
ConfigSnapshot With(WideString username, WideString userToken, WideString guestName) {
    // Starting from the signed-in snapshot keeps the fields that are not replaced here, such as
    // the game ID that shows up as "game_id=g1". An empty text passed for one of the three clears
    // that part of the identity.
    ConfigSnapshot config = SignedInConfig();
    config.username = std::move(username);
    config.userToken = std::move(userToken);
    config.guestName = std::move(guestName);
    return config;
}

// A fixture type of its own gives these rows their own suite. TEST_P and the instantiation must
// both name it, or googletest reports the suite as having no tests to run.
class ScoresComposition : public Composition {};

TEST_P(ScoresComposition, ComposesPathAndQuery) {
    ExpectComposition(GetParam());
}

// The shared start of a signed-in score submission. The token's ampersand appears as "%26", since
// a bare one would begin a new query key.
constexpr const char* kAdd =
    "/api/game/v1_2/scores/add/?game_id=g1&username=John+Smith"
    "&user_token=t%26k";

// One operand has to be a std::string, because two character pointers cannot be added.
std::string Add(const char* rest) {
    return kAdd + std::string(rest);
}

// For the table and the list filters -1 means "leave the key out", while 0, -2 and INT_MIN are
// real values: table 0 gives "&table_id=0". The sort value has no such marker, so -1 is sent as
// "&sort=-1". Empty extra data drops its key, but two blanks are content and become "++"; an empty
// score still sends "&score=". As a player, name and token count only as a pair: with either one
// empty the guest name is used, and with that empty too the request becomes the plain list.
INSTANTIATE_TEST_SUITE_P(
    Table, ScoresComposition,
    testing::Values(
        CompositionCase{"AddWithoutTableOrExtraData",
                        &kAddScore,
                        {WIDE("100 points"), 100, -1, WIDE("")},
                        Add("&score=100+points&sort=100")},
        CompositionCase{"AddWithTableZero",
                        &kAddScore,
                        {WIDE("5"), 5, 0, WIDE("")},
                        Add("&score=5&sort=5&table_id=0")},
        CompositionCase{"AddNegativeSortAndTable",
                        &kAddScore,
                        {WIDE("x"), -15, -2, WIDE("")},
                        Add("&score=x&sort=-15&table_id=-2")},
        CompositionCase{"AddSortMinusOneIsSent",
                        &kAddScore,
                        {WIDE("x"), -1, -1, WIDE("")},
                        Add("&score=x&sort=-1")},
        CompositionCase{"AddLowestIntegers",
                        &kAddScore,
                        {WIDE(""), INT_MIN, INT_MIN, WIDE("")},
                        Add("&score=&sort=-2147483648&table_id=-2147483648")},
        CompositionCase{"AddExtraDataCannotSplitTheQuery",
                        &kAddScore,
                        {WIDE("1"), 1, 3, WIDE("a=1&b=2 c")},
                        Add("&score=1&sort=1&table_id=3&extra_data=a%3D1%26b%3D2+c")},
        CompositionCase{"AddExtraDataOfBlanksIsSent",
                        &kAddScore,
                        {WIDE(" "), 1, -1, WIDE("  ")},
                        Add("&score=+&sort=1&extra_data=++")},
        CompositionCase{"AddBeforeAuthenticationSendsEmptyIdentity",
                        &kAddScore,
                        {WIDE("1"), 1, -1, WIDE("")},
                        "/api/game/v1_2/scores/add/?game_id=g1&username=&user_token="
                        "&score=1&sort=1",
                        AnonymousConfig()},
        CompositionCase{"GuestSendsGuestNameOnly",
                        &kAddGuestScore,
                        {WIDE("9"), 9, 4, WIDE("e")},
                        "/api/game/v1_2/scores/add/?game_id=g1&guest=Guest+One&score=9&sort=9"
                        "&table_id=4&extra_data=e"},
        CompositionCase{"GuestWithEmptyGuestName",
                        &kAddGuestScore,
                        {WIDE("9"), 9, -1, WIDE("")},
                        "/api/game/v1_2/scores/add/?game_id=g1&guest=&score=9&sort=9",
                        AnonymousConfig()},
        CompositionCase{
            "ListAllAbsent", &kFetchScores, {-1, -1, -1, -1}, "/api/game/v1_2/scores/?game_id=g1"},
        CompositionCase{"ListLimitOnly",
                        &kFetchScores,
                        {-1, 10, -1, -1},
                        "/api/game/v1_2/scores/?game_id=g1&limit=10"},
        CompositionCase{"ListAllPresentInOrder",
                        &kFetchScores,
                        {0, -2, 0, INT_MIN},
                        "/api/game/v1_2/scores/?game_id=g1&table_id=0&limit=-2&better_than=0"
                        "&worse_than=-2147483648"},
        CompositionCase{"AsPlayerWithFullIdentity",
                        &kFetchScoresAsPlayer,
                        {2, -1, -1, 50},
                        "/api/game/v1_2/scores/?game_id=g1&username=John+Smith&user_token=t%26k"
                        "&table_id=2&worse_than=50"},
        CompositionCase{"AsPlayerWithoutTokenFallsBackToGuest",
                        &kFetchScoresAsPlayer,
                        {-1, -1, -1, -1},
                        "/api/game/v1_2/scores/?game_id=g1&guest=Guest+One",
                        With(WIDE("John"), {}, WIDE("Guest+One"))},
        CompositionCase{"AsPlayerWithoutNameFallsBackToGuest",
                        &kFetchScoresAsPlayer,
                        {-1, 1, -1, -1},
                        "/api/game/v1_2/scores/?game_id=g1&guest=G&limit=1",
                        With({}, WIDE("tok"), WIDE("G"))},
        CompositionCase{"AsPlayerWithNoIdentityIsPlainList",
                        &kFetchScoresAsPlayer,
                        {-1, 10, -1, -1},
                        "/api/game/v1_2/scores/?game_id=g1&limit=10",
                        With(WIDE("John"), {}, {})},
        CompositionCase{"AsPlayerPrefersUserOverGuest",
                        &kFetchScoresAsPlayer,
                        {-1, -1, -1, -1},
                        "/api/game/v1_2/scores/?game_id=g1&username=A&user_token=B",
                        With(WIDE("A"), WIDE("B"), WIDE("G"))}),
    CaseName);

// Kept apart from the score rows so that both instantiations can use the prefix "Table" and the
// full test names still differ.
class TablesRanksComposition : public Composition {};

TEST_P(TablesRanksComposition, ComposesPathAndQuery) {
    ExpectComposition(GetParam());
}

// The arguments of a rank request are the sort value, then the table. Of the two, just the table
// treats -1 as absent: {120, -1} ends at "&sort=120", whereas {-1, 7} sends both "&sort=-1" and
// "&table_id=7". Neither request carries a user or guest identity, so the default signed-in
// snapshot must leave no trace in these targets.
INSTANTIATE_TEST_SUITE_P(
    Table, TablesRanksComposition,
    testing::Values(
        CompositionCase{"RankWithoutTable",
                        &kFetchRank,
                        {120, -1},
                        "/api/game/v1_2/scores/get-rank/?game_id=g1&sort=120"},
        CompositionCase{"RankWithTableZero",
                        &kFetchRank,
                        {120, 0},
                        "/api/game/v1_2/scores/get-rank/?game_id=g1&sort=120&table_id=0"},
        CompositionCase{"RankSortMinusOneIsSent",
                        &kFetchRank,
                        {-1, 7},
                        "/api/game/v1_2/scores/get-rank/?game_id=g1&sort=-1&table_id=7"},
        CompositionCase{"RankLowestIntegers",
                        &kFetchRank,
                        {INT_MIN, INT_MIN},
                        "/api/game/v1_2/scores/get-rank/?game_id=g1&sort=-2147483648"
                        "&table_id=-2147483648"},
        CompositionCase{"TablesSendGameIdOnly",
                        &kFetchScoreTables,
                        {},
                        "/api/game/v1_2/scores/tables/?game_id=g1"}),
    CaseName);

}  // namespace
