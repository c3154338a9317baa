/*
 * Answers score, rank, score table and trophy requests with prepared JSON and compares what the
 * extension's expressions then read. Each section is built alike: a Readers table maps labels to
 * expressions, Request values pair an action with the number of the condition it ends in, and a
 * helper wraps a list into a full answer. The rows combine a request, an answer, an index and the
 * expected values, and CheckRow does the work for the section's readers. Labels tie a row to its
 * readers, so the keys of an expected map must be spelled exactly as in the Readers table. Several
 * rows send one kind of answer to another kind of request, because reading depends on which
 * request was made and not just on the JSON.
 */
#include "tests/services/expression_table.h"

namespace services_test {
namespace {

// --- Scores: expressions 21 to 29 ---------------------------------------------

const Readers kScoreReaders = {
    {"21 count", Integer(&Extension::GetScoreCount)},
    {"22 user", TextAt(&Extension::GetScoreUser)},
    {"23 user_id", IntegerAt(&Extension::GetScoreUserId)},
    {"24 guest", TextAt(&Extension::GetScoreGuest)},
    {"25 score", TextAt(&Extension::GetScoreText)},
    {"26 sort", IntegerAt(&Extension::GetScoreSort)},
    {"27 extra_data", TextAt(&Extension::GetScoreExtraData)},
    {"28 stored", TextAt(&Extension::GetScoreStored)},
    {"29 stored_timestamp", IntegerAt(&Extension::GetScoreStoredTimestamp)},
};

// Four times -1 leaves out the optional filters. What the request asks for does not matter here,
// as the test supplies the answer.
const Request kScores{[](Extension& ext) { ext.FetchScores(-1, -1, -1, -1); }, 8};
// Ends in the same condition as the plain list, 8, so its answer is read by the same expressions.
// The 5 is the limit.
const Request kScoresAsPlayer{[](Extension& ext) { ext.FetchScoresAsPlayer(-1, 5, -1, -1); }, 8};
// Shares condition 6 with the guest variant below. Both serve to show that a submission's answer
// is not read as a list of scores, even if it contains one.
const Request kAddScore{[](Extension& ext) { ext.AddScore(WIDE("1"), 1, -1, nullptr); }, 6};
const Request kAddGuestScore{[](Extension& ext) { ext.AddGuestScore(WIDE("1"), 1, -1, nullptr); },
                             6};

// The list is inserted without quotes or checks, so a row can pass an array, an object or some
// other JSON value to see how a wrong shape is handled.
std::string Scores(const std::string& list) {
    return R"({"response":{"success":"true","scores":)" + list + "}}";
}

// The service writes IDs and sort values as texts and timestamps as numbers, and the entries
// follow that. They differ on purpose: the second has a blank before its sort digits, a fraction
// in its timestamp and empty user members; the third has letters after its ID digits, a negative
// fraction, and no guest, extra data or stored text. Rows refer to the entries by index, so
// changing their order changes the meaning of the rows.
const std::string kThreeScores = Scores(R"([
    {"user": "Ann", "user_id": "12", "guest": "", "score": "120 points", "sort": "120",
     "extra_data": "lvl=3", "stored": "2 days ago", "stored_timestamp": 1700000000},
    {"user": "", "user_id": "", "guest": "Visitor", "score": "7 points", "sort": " 7",
     "extra_data": "", "stored": "now", "stored_timestamp": 1700000100.99},
    {"user": "Bob", "user_id": "12abc", "score": "-3", "sort": "-3",
     "stored_timestamp": -1.5}])");

// Each section has its own fixture because its rows go with its own readers; rows placed under
// another fixture would be checked against labels they do not use.
class ScoreFields : public testing::TestWithParam<ExpressionRow> {};

TEST_P(ScoreFields, ReadsTheAnswer) {
    CheckRow(kScoreReaders, GetParam());
}

// A row lists the expressions that have something to read and leaves out the others: the guest row
// omits 22 and 23, whose texts are empty. Integers in texts are read leniently, so " 7" gives 7,
// "12abc" gives 12 and "07" gives 7, but "99999999999" does not fit 32 bits and is left out.
// Timestamps are cut toward zero, 1700000100.99 to 1700000100 and -1.5 to -1. The count does not
// depend on the index, so it stays 3 at index 3 or -1. An object of three members also counts 3,
// yet its members are not reached by index.
INSTANTIATE_TEST_SUITE_P(
    Table, ScoreFields,
    testing::Values(ExpressionRow{"First",
                                  kScores,
                                  kThreeScores,
                                  0,
                                  {{"21 count", "3"},
                                   {"22 user", "Ann"},
                                   {"23 user_id", "12"},
                                   {"25 score", "120 points"},
                                   {"26 sort", "120"},
                                   {"27 extra_data", "lvl=3"},
                                   {"28 stored", "2 days ago"},
                                   {"29 stored_timestamp", "1700000000"}}},
                    ExpressionRow{"GuestEntryWithBlankBeforeSort",
                                  kScoresAsPlayer,
                                  kThreeScores,
                                  1,
                                  {{"21 count", "3"},
                                   {"24 guest", "Visitor"},
                                   {"25 score", "7 points"},
                                   {"26 sort", "7"},
                                   {"28 stored", "now"},
                                   {"29 stored_timestamp", "1700000100"}}},
                    ExpressionRow{"DigitsThenLettersAndNegatives",
                                  kScores,
                                  kThreeScores,
                                  2,
                                  {{"21 count", "3"},
                                   {"22 user", "Bob"},
                                   {"23 user_id", "12"},
                                   {"25 score", "-3"},
                                   {"26 sort", "-3"},
                                   {"29 stored_timestamp", "-1"}}},
                    ExpressionRow{"IndexPastTheEnd", kScores, kThreeScores, 3, {{"21 count", "3"}}},
                    ExpressionRow{"NegativeIndex", kScores, kThreeScores, -1, {{"21 count", "3"}}},
                    ExpressionRow{"AddScoreAnswerIsAnotherKind", kAddScore, kThreeScores, 0, {}},
                    ExpressionRow{
                        "AddGuestScoreAnswerIsAnotherKind", kAddGuestScore, kThreeScores, 0, {}},
                    ExpressionRow{"EmptyList", kScores, Scores("[]"), 0, {}},
                    ExpressionRow{"MissingList", kScores, R"({"response":{}})", 0, {}},
                    ExpressionRow{"ObjectInsteadOfArray",
                                  kScores,
                                  Scores(R"({"x": {"user": "Ann"}, "y": {}, "z": {}})"),
                                  0,
                                  {{"21 count", "3"}}},
                    ExpressionRow{"WrongJsonTypes",
                                  kScores,
                                  Scores(R"([{"user": 1, "user_id": 12, "sort": 120, "score": 120,
                                  "stored_timestamp": "1700000000", "extra_data": null}])"),
                                  0,
                                  {{"21 count", "1"}}},
                    ExpressionRow{"SortBeyondInt32AndLeadingZero",
                                  kScores,
                                  Scores(R"([{"sort": "99999999999", "user_id": "07"}])"),
                                  0,
                                  {{"21 count", "1"}, {"23 user_id", "7"}}}),
    RowName);

// --- Score tables and ranks: expressions 20, 30 to 34 --------------------------

const Readers kTableReaders = {
    {"20 rank", Integer(&Extension::GetRank)},
    {"30 count", Integer(&Extension::GetTableCount)},
    {"31 name", TextAt(&Extension::GetTableName)},
    {"32 id", IntegerAt(&Extension::GetTableId)},
    {"33 description", TextAt(&Extension::GetTableDescription)},
    {"34 primary", IntegerAt(&Extension::GetTablePrimary)},
};

// Rank 120 is asked for without a table. The answer belongs to condition 7, apart from the tables'
// 9, although both are checked with the same readers.
const Request kRank{[](Extension& ext) { ext.FetchRank(120, -1); }, 7};
const Request kTables{[](Extension& ext) { ext.FetchScoreTables(); }, 9};

// Same envelope as for scores, with the list under "tables"; the table expressions look for that
// key.
std::string Tables(const std::string& list) {
    return R"({"response":{"success":"true","tables":)" + list + "}}";
}

// The first four entries vary the "primary" text around "1", and their IDs vary the ways a number
// can be written in a text. The fifth has numbers where texts belong, so its name is the one
// member that can be read.
const std::string kFiveTables = Tables(R"([
    {"name": "Main", "id": "1", "description": "All time", "primary": "1"},
    {"name": "Weekly", "id": " 07", "description": "", "primary": "0"},
    {"name": "Odd", "id": "12abc", "primary": "10"},
    {"name": "Blank", "id": "-3", "primary": " 1"},
    {"name": "Number", "id": 5, "primary": 1}])");

// Rank and table rows share this fixture, so a rank row can also show that the table expressions
// stay without a value, and the other way round.
class TableFields : public testing::TestWithParam<ExpressionRow> {};

TEST_P(TableFields, ReadsTheAnswer) {
    CheckRow(kTableReaders, GetParam());
}

// The rank is a JSON number: -7.9 is cut to -7, the text "42" is no rank, and 3000000000 exceeds
// the 32-bit maximum of 2147483647. A table is primary on the exact text "1" alone. "10" and " 1"
// would pass a lenient digit reading, which is what the ID gets: in the same list " 07" gives 7
// and "12abc" gives 12. A body with both a rank and a tables list yields no rank when it answers a
// tables request.
INSTANTIATE_TEST_SUITE_P(
    Table, TableFields,
    testing::Values(
        ExpressionRow{
            "Rank", kRank, R"({"response":{"success":"true","rank":42}})", 0, {{"20 rank", "42"}}},
        ExpressionRow{"RankFractionalCutTowardZero",
                      kRank,
                      R"({"response":{"rank":-7.9}})",
                      0,
                      {{"20 rank", "-7"}}},
        ExpressionRow{"RankAsTextIsNoNumber", kRank, R"({"response":{"rank":"42"}})", 0, {}},
        ExpressionRow{"RankMissing", kRank, R"({"response":{"success":"false"}})", 0, {}},
        ExpressionRow{"RankBeyondInt32", kRank, R"({"response":{"rank":3000000000}})", 0, {}},
        ExpressionRow{"RankAnswerReadAsTablesIsAnotherKind", kRank, kFiveTables, 0, {}},
        ExpressionRow{
            "TablesAnswerHasNoRank", kTables, R"({"response":{"rank":42,"tables":[]}})", 0, {}},
        ExpressionRow{"PrimaryTable",
                      kTables,
                      kFiveTables,
                      0,
                      {{"30 count", "5"},
                       {"31 name", "Main"},
                       {"32 id", "1"},
                       {"33 description", "All time"},
                       {"34 primary", "1"}}},
        ExpressionRow{"ZeroIsNotPrimary",
                      kTables,
                      kFiveTables,
                      1,
                      {{"30 count", "5"}, {"31 name", "Weekly"}, {"32 id", "7"}}},
        ExpressionRow{"TenIsNotPrimary",
                      kTables,
                      kFiveTables,
                      2,
                      {{"30 count", "5"}, {"31 name", "Odd"}, {"32 id", "12"}}},
        ExpressionRow{"BlankBeforeOneIsNotPrimary",
                      kTables,
                      kFiveTables,
                      3,
                      {{"30 count", "5"}, {"31 name", "Blank"}, {"32 id", "-3"}}},
        ExpressionRow{"NumbersWhereTextsBelong",
                      kTables,
                      kFiveTables,
                      4,
                      {{"30 count", "5"}, {"31 name", "Number"}}},
        ExpressionRow{"IndexPastTheEnd", kTables, kFiveTables, 5, {{"30 count", "5"}}},
        ExpressionRow{"EmptyList", kTables, Tables("[]"), 0, {}},
        ExpressionRow{
            "EmptyPrimaryText", kTables, Tables(R"([{"primary": ""}])"), 0, {{"30 count", "1"}}},
        ExpressionRow{"ObjectInsteadOfArray",
                      kTables,
                      Tables(R"({"a": {"primary": "1"}})"),
                      0,
                      {{"30 count", "1"}}}),
    RowName);

// --- Trophies: expressions 35 to 41 ---------------------------------------------

const Readers kTrophyReaders = {
    {"35 count", Integer(&Extension::GetTrophyCount)},
    {"36 title", TextAt(&Extension::GetTrophyTitle)},
    {"37 id", IntegerAt(&Extension::GetTrophyId)},
    {"38 description", TextAt(&Extension::GetTrophyDescription)},
    {"39 difficulty", TextAt(&Extension::GetTrophyDifficulty)},
    {"40 image_url", TextAt(&Extension::GetTrophyImageUrl)},
    {"41 achieved", TextAt(&Extension::GetTrophyAchieved)},
};

// This action and the two after it end in condition 10 and give the same kind of answer, so one
// expected map serves them.
const Request kOneTrophy{[](Extension& ext) { ext.FetchTrophy(5); }, 10};
const Request kAllTrophies{[](Extension& ext) { ext.FetchAllTrophies(); }, 10};
const Request kAchievedTrophies{[](Extension& ext) { ext.FetchAchievedTrophies(); }, 10};
// Achieving and revoking have conditions of their own, 11 and 12, and their answers hold no
// trophies to read.
const Request kAchieve{[](Extension& ext) { ext.AchieveTrophy(5); }, 11};
const Request kRevoke{[](Extension& ext) { ext.RevokeTrophy(5); }, 12};

// Rows also pass "null" and an object as the list, which is why the text goes in unquoted.
std::string Trophies(const std::string& list) {
    return R"({"response":{"success":"true","trophies":)" + list + "}}";
}

const std::string kTwoTrophies = Trophies(R"([
    {"id": "5", "title": "First Blood", "description": "Win once", "difficulty": "Bronze",
     "image_url": "https://img.example/5.png", "achieved": "3 days ago"},
    {"id": "99999999999", "title": "Caf\u00e9", "difficulty": "Platinum", "achieved": false}])");

class TrophyFields : public testing::TestWithParam<ExpressionRow> {};

TEST_P(TrophyFields, ReadsTheAnswer) {
    CheckRow(kTrophyReaders, GetParam());
}

// Used by three rows, one for each action that fetches trophies. The count is 2 because it covers
// the whole list, not the trophy at index 0.
const std::map<std::string, std::string> kFirstTrophy = {
    {"35 count", "2"},
    {"36 title", "First Blood"},
    {"37 id", "5"},
    {"38 description", "Win once"},
    {"39 difficulty", "Bronze"},
    {"40 image_url", "https://img.example/5.png"},
    {"41 achieved", "3 days ago"},
};

// The last rows cover shapes a list can take. An empty or null list gives no value at all, not
// even a count; an object counts its two members, but index 0 does not reach the title "x" inside;
// an empty element counts as 1 with nothing else to read. The ID " -12 trophies" gives -12: the
// blank is skipped, the sign kept, and reading ends at the first character that is no digit.
INSTANTIATE_TEST_SUITE_P(
    Table, TrophyFields,
    testing::Values(
        ExpressionRow{"OneTrophyAnswer", kOneTrophy, kTwoTrophies, 0, kFirstTrophy},
        ExpressionRow{"AllTrophiesAnswer", kAllTrophies, kTwoTrophies, 0, kFirstTrophy},
        ExpressionRow{"AchievedTrophiesAnswer", kAchievedTrophies, kTwoTrophies, 0, kFirstTrophy},
        ExpressionRow{
            "IdBeyondInt32AndAchievedNotText",
            kAllTrophies,
            kTwoTrophies,
            1,
            {{"35 count", "2"}, {"36 title", "Caf\xC3\xA9"}, {"39 difficulty", "Platinum"}}},
        ExpressionRow{"IndexPastTheEnd", kAllTrophies, kTwoTrophies, 2, {{"35 count", "2"}}},
        ExpressionRow{"NegativeIndex", kAllTrophies, kTwoTrophies, -1, {{"35 count", "2"}}},
        ExpressionRow{"AchieveAnswerIsAnotherKind", kAchieve, kTwoTrophies, 0, {}},
        ExpressionRow{"RevokeAnswerIsAnotherKind", kRevoke, kTwoTrophies, 0, {}},
        ExpressionRow{"EmptyList", kAllTrophies, Trophies("[]"), 0, {}},
        ExpressionRow{"NullList", kAllTrophies, Trophies("null"), 0, {}},
        ExpressionRow{"ObjectInsteadOfArray",
                      kAllTrophies,
                      Trophies(R"({"5": {"title": "x"}, "6": {}})"),
                      0,
                      {{"35 count", "2"}}},
        ExpressionRow{"IdWithBlankAndSign",
                      kAllTrophies,
                      Trophies(R"([{"id": " -12 trophies"}])"),
                      0,
                      {{"35 count", "1"}, {"37 id", "-12"}}},
        ExpressionRow{"MissingMembers", kAllTrophies, Trophies("[{}]"), 0, {{"35 count", "1"}}}),
    RowName);

}  // namespace
}  // namespace services_test
