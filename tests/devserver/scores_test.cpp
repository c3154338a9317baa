// Score listings are ordered best first and narrowed by table, limit,
// better_than, worse_than and scorer; ranks count the better scores.
#include <vector>

#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

// The score texts in the order of the answer, so that comparing them checks order and count at
// once. at() throws if a member is missing, which fails the test instead of passing over it.
std::vector<std::string> ScoreTexts(const Answer& answer) {
    std::vector<std::string> texts;
    for (const auto& score : answer.Response().at("scores")) {
        texts.push_back(score.at("score"));
    }
    return texts;
}

// The arguments added to a listing request and the texts it must return, best first.
struct ListingCase {
    const char* name;
    std::string args;
    std::vector<std::string> expected;
};

// Table 10 holds 700 (Bob), 500 (Alice, earlier), 500 (Bob, later), 400 (guest Ghost), 100 (Alice).
const ListingCase kListings[] = {
    {"PrimaryTableBestFirst", "", {"700 pts", "500 pts", "500 again", "400 pts", "100 pts"}},
    {"ExplicitTable", "&table_id=10", {"700 pts", "500 pts", "500 again", "400 pts", "100 pts"}},
    {"OtherTable", "&table_id=11", {"-3"}},
    {"Limit", "&limit=2", {"700 pts", "500 pts"}},
    {"LimitAboveCount", "&limit=50", {"700 pts", "500 pts", "500 again", "400 pts", "100 pts"}},
    {"BetterThan", "&better_than=400", {"700 pts", "500 pts", "500 again"}},
    {"WorseThan", "&worse_than=500", {"400 pts", "100 pts"}},
    {"BetterAndWorse", "&better_than=100&worse_than=700", {"500 pts", "500 again", "400 pts"}},
    {"FiltersWithLimit", "&limit=1&worse_than=700", {"500 pts"}},
    {"NothingBetter", "&better_than=700", {}},
    {"NegativeFilter", "&table_id=11&better_than=-4", {"-3"}},
    {"OneUser", kAlice, {"500 pts", "100 pts"}},
    {"OneGuest", "&guest=Ghost", {"400 pts"}},
    {"UnknownGuest", "&guest=Nobody", {}},
};

class DevserverScoreListing : public DevServerTest,
                              public ::testing::WithParamInterface<ListingCase> {};

// Success is checked first, with the body shown on failure, because a refused request has no
// listing to compare.
TEST_P(DevserverScoreListing, ListsInOrder) {
    const Answer answer = Call("scores", GetParam().args);
    ASSERT_EQ(answer.Success(), "true") << answer.body;
    EXPECT_EQ(ScoreTexts(answer), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Filters, DevserverScoreListing, ::testing::ValuesIn(kListings),
                         [](const auto& info) { return std::string(info.param.name); });

// A sort value, with a table if it is not the primary one, and the rank a score of that value
// would get.
struct RankCase {
    const char* args;
    int rank;
};

class DevserverScoreRank : public DevServerTest, public ::testing::WithParamInterface<RankCase> {};

// The rank is one more than the number of scores that are strictly better, so equal scores do not
// push it down.
TEST_P(DevserverScoreRank, CountsStrictlyBetterScores) {
    const Answer answer = Call("scores/get-rank", GetParam().args);
    ASSERT_EQ(answer.Success(), "true") << answer.body;
    EXPECT_EQ(answer.Response().at("rank"), GetParam().rank);
}

// Against 700, 500, 500, 400 and 100, a sort of 500 has one better score and ranks 2, while 450
// has three and ranks 4. Below all five the rank stays 6, as for 50 and -1. Table 11 holds only
// -3, so 0 ranks 1 there and -4 ranks 2.
INSTANTIATE_TEST_SUITE_P(Ranks, DevserverScoreRank,
                         ::testing::Values(RankCase{"&sort=800", 1}, RankCase{"&sort=700", 1},
                                           RankCase{"&sort=600", 2}, RankCase{"&sort=500", 2},
                                           RankCase{"&sort=450", 4}, RankCase{"&sort=50", 6},
                                           RankCase{"&sort=-1", 6},
                                           RankCase{"&sort=0&table_id=11", 1},
                                           RankCase{"&sort=-4&table_id=11", 2}));

TEST_F(DevServerTest, AddedScoresAreListedWithTheirScorer) {
    // The equals sign inside extra_data is sent as %3D and must come back decoded as "lvl=9".
    ASSERT_EQ(Call("scores/add", std::string(kAlice) + "&score=Top+run&sort=900&extra_data=lvl%3D9")
                  .Success(),
              "true");
    ASSERT_EQ(Call("scores/add", "&guest=Zed+Z&score=Guest+run&sort=650").Success(), "true");

    // With the new scores the best three are 900, the seeded 700 and 650, so the two additions
    // land on either side of a seeded one.
    const Answer answer = Call("scores", "&limit=3");
    ASSERT_EQ(answer.Success(), "true");
    const auto& scores = answer.Response().at("scores");
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[0]["score"], "Top run");
    // Sort values and user ids are answered as strings, unlike stored_timestamp, which is a
    // number. A comparison with 900 instead of "900" would fail.
    EXPECT_EQ(scores[0]["sort"], "900");
    EXPECT_EQ(scores[0]["extra_data"], "lvl=9");
    EXPECT_EQ(scores[0]["user"], "Alice");
    EXPECT_EQ(scores[0]["user_id"], "1");
    EXPECT_EQ(scores[0]["guest"], "");
    // The wording depends on how long the run has taken, so a predicate checks it and not a fixed
    // text.
    EXPECT_PRED1(IsMomentsAgo, scores[0]["stored"].get<std::string>());
    EXPECT_TRUE(scores[0]["stored_timestamp"].is_number());
    EXPECT_EQ(scores[1]["score"], "700 pts");
    EXPECT_EQ(scores[2]["score"], "Guest run");
    // A guest's score has the guest name filled and both user fields empty; a user's score is the
    // other way round.
    EXPECT_EQ(scores[2]["guest"], "Zed Z");
    EXPECT_EQ(scores[2]["user"], "");
    EXPECT_EQ(scores[2]["user_id"], "");

    // The added 900 now beats 800. Among the seeded scores alone, the same request ranks 1.
    EXPECT_EQ(Call("scores/get-rank", "&sort=800").Response()["rank"], 2);
}

TEST_F(DevServerTest, SeededScoresTellWhenTheyWereStored) {
    // Leaves the 400 and the 100, in that order. The better one is also the older, so the ages
    // show that the listing follows the score and not the time.
    const Answer answer = Call("scores", "&worse_than=500");
    ASSERT_EQ(answer.Success(), "true");
    EXPECT_EQ(answer.Response()["scores"][0]["stored"], "3 days ago");
    EXPECT_EQ(answer.Response()["scores"][1]["stored"], "2 days ago");
}

// Each request breaks one rule and must be refused with the message for that rule, not answered
// with an empty or unfiltered listing. An empty guest name is an error, whereas an unknown guest
// simply has no scores.
TEST_F(DevServerTest, ScoreRequestsAreRefusedForBadArguments) {
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"&limit=0", "The limit must be at least 1."},
        {"&limit=-1", "The limit must be at least 1."},
        {"&table_id=999", "The table ID you passed in does not point to a valid table."},
        {"&better_than=high",
         "The \"better_than\" argument must be a whole number that fits in 64 bits."},
        {"&username=Alice&user_token=nope",
         "No such user with the credentials passed in could be found."},
        {"&guest=", "The guest name must not be empty."},
    };
    for (const auto& test : cases) {
        const Answer answer = Call("scores", test.args);
        EXPECT_EQ(answer.Success(), "false") << test.args;
        EXPECT_EQ(answer.Message(), test.message) << test.args;
    }
    // An argument that is present but empty and one that is absent get different messages. Both
    // requests carry valid credentials, so the score arguments are the reason for the refusal.
    EXPECT_EQ(Call("scores/add", std::string(kAlice) + "&score=&sort=1").Message(),
              "The \"score\" argument must not be empty.");
    EXPECT_EQ(Call("scores/add", std::string(kAlice) + "&score=1").Message(),
              "You must enter the \"sort\" argument with the request.");
    // Nothing of the refused requests was stored.
    EXPECT_EQ(Call("scores", "&limit=100").Response()["scores"].size(), 5u);
}

}  // namespace
}  // namespace devserver_test
