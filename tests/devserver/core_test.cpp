// The service's pure parts, in-process: query decoding, integers, key
// patterns, relative times, fault bodies and seed checking.
#include <gtest/gtest.h>

#include "tools/devserver/fault_plan.h"
#include "tools/devserver/integer_text.h"
#include "tools/devserver/key_pattern.h"
#include "tools/devserver/query_decoding.h"
#include "tools/devserver/relative_time.h"
#include "tools/devserver/seed_reader.h"
#include "tools/devserver/seed_store.h"
#include "tools/devserver/signature_check.h"
#include "tools/devserver/store_schema.h"

namespace kestrove::devserver {
namespace {

// Calls the service's helper functions and classes directly, without starting a server. Most tests
// run a table of inputs and expected results, where nullopt stands for input that must be refused
// as a whole. The seed tests also need a store: they open an in-memory database, create the
// schema, begin a transaction and then load the seed, in that order. A faulty seed is reported by
// an exception, and the destructor of the uncommitted transaction undoes what was inserted before
// it. The current time is passed in as a fixed number, so no result depends on the clock.
struct DecodeCase {
    const char* encoded;
    // nullopt means refused, which is not the same as the empty text that "" decodes to. The type
    // is std::string so that the "%00" case can expect one NUL byte, which a plain literal would
    // lose.
    std::optional<std::string> decoded;
};

class DevserverFormComponent : public ::testing::TestWithParam<DecodeCase> {};

// The instantiation gives the cases no names, so gtest numbers them; the encoded text in the
// failure message tells which one failed.
TEST_P(DevserverFormComponent, DecodesLikeAWebForm) {
    EXPECT_EQ(DecodeFormComponent(GetParam().encoded), GetParam().decoded) << GetParam().encoded;
}

// An escape takes exactly two hex digits, so "%100" is byte 0x10 followed by the character 0.
// Cut-off escapes and non-hex digits fail, and so does "%-1", which a number parser that accepts a
// sign would let through. The remaining refusals are well-formed escapes whose bytes are not
// UTF-8: E9 and C3 lack their continuation bytes, C0 80 and E0 80 80 are overlong forms of NUL, ED
// BF BF is the surrogate U+DFFF, F4 90 80 80 is U+110000, one past the last code point, and 80 and
// FE cannot begin a character.
INSTANTIATE_TEST_SUITE_P(
    Cases, DevserverFormComponent,
    ::testing::Values(DecodeCase{"", ""}, DecodeCase{"plain", "plain"},
                      DecodeCase{"John+Smith", "John Smith"}, DecodeCase{"a%2Bb", "a+b"},
                      DecodeCase{"%41%62%7e", "Ab~"}, DecodeCase{"%c3%a9", "\xC3\xA9"},
                      DecodeCase{"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
                      DecodeCase{"%00", std::string(1, '\0')},
                      DecodeCase{"%100",
                                 "\x10"
                                 "0"},
                      DecodeCase{"100%", std::nullopt}, DecodeCase{"%4", std::nullopt},
                      DecodeCase{"%G0", std::nullopt}, DecodeCase{"%-1", std::nullopt},
                      DecodeCase{"%E9", std::nullopt}, DecodeCase{"%C3", std::nullopt},
                      DecodeCase{"%C0%80", std::nullopt}, DecodeCase{"%E0%80%80", std::nullopt},
                      DecodeCase{"%ED%BF%BF", std::nullopt},
                      DecodeCase{"%F4%90%80%80", std::nullopt}, DecodeCase{"%80", std::nullopt},
                      DecodeCase{"%FE", std::nullopt}));

TEST(DevserverQueryDecoding, SplitsIntoArguments) {
    // The empty piece between the two ampersands is skipped, and "bare" without an equals sign
    // gets an empty value. Of the two "key" arguments the last counts, so the decoded x=y does not
    // appear in the result.
    const auto args = DecodeQuery("game_id=1&username=A+B&&empty=&bare&key=x%3Dy&key=last");
    // ASSERT rather than EXPECT, because the result is dereferenced next.
    ASSERT_TRUE(args);
    EXPECT_EQ(
        *args,
        (QueryArgs{
            {"game_id", "1"}, {"username", "A B"}, {"empty", ""}, {"bare", ""}, {"key", "last"}}));
    // An empty query is a valid one with no arguments, not a failed decoding.
    EXPECT_EQ(DecodeQuery(""), QueryArgs{});
    // One bad escape, in a value or in a name, fails the whole query, so the caller gets no
    // partial set of arguments.
    EXPECT_FALSE(DecodeQuery("game_id=1&name=%ZZ"));
    EXPECT_FALSE(DecodeQuery("%ZZ=1"));
}

TEST(DevserverIntegerText, AcceptsOnlyPlainDecimalIn64Bits) {
    // Both ends of the 64-bit range parse, while 9223372036854775808, one past the top, gives
    // nullopt instead of wrapping or being clamped. Leading zeros are accepted and do not mean
    // octal: "007" is 7. Blanks, a plus sign or trailing text make the whole input fail; the
    // digits before them are not used.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"0", 0},
        {"42", 42},
        {"-15", -15},
        {"007", 7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseInteger(text), value) << '"' << text << '"';
    }
}

TEST(DevserverKeyPattern, StarMatchesAnyRun) {
    // The star is the one wildcard: "?" and "." match only themselves, and the pattern must cover
    // the whole key. The last two rows need backtracking. For "*aab" on "aaab", an empty star
    // matches "aa" and then meets a where b is due, so the star has to be widened to take the
    // first a.
    const struct {
        const char* pattern;
        const char* key;
        bool matches;
    } cases[] = {
        {"*", "", true},          {"*", "anything", true},
        {"", "", true},           {"", "a", false},
        {"abc", "abc", true},     {"abc", "abcd", false},
        {"a*", "a", true},        {"a*", "ba", false},
        {"*a", "ba", true},       {"a*c", "abbbc", true},
        {"a*c", "abbbcd", false}, {"a*b*c", "aXbYbZc", true},
        {"**", "x", true},        {"a?c", "abc", false},
        {"a.c", "abc", false},    {"*ab*ab", "xabyab", true},
        {"*aab", "aaab", true},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(MatchesKeyPattern(test.pattern, test.key), test.matches)
            << test.pattern << " vs " << test.key;
    }
    // Long keys with many stars finish and do not exhaust the stack.
    EXPECT_FALSE(MatchesKeyPattern(std::string(1000, '*') + "b", std::string(100000, 'a')));
}

TEST(DevserverRelativeTime, NamesTheLargestWholeUnit) {
    const std::int64_t now = 1'800'000'000;
    // The first number is how many seconds before now the time lies, so -30 is a time in the
    // future and still reads "just now". Units are rounded down: 3599 / 60 gives 59 minutes. A
    // month counts 30 days and a year 365, so 29 days are 4 weeks, 364 days are 364 / 30 = 12
    // months, and one day more makes a year.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "just now"},
        {-30, "just now"},
        {1, "1 second ago"},
        {59, "59 seconds ago"},
        {60, "1 minute ago"},
        {3599, "59 minutes ago"},
        {3600, "1 hour ago"},
        {86399, "23 hours ago"},
        {86400, "1 day ago"},
        {2 * 86400, "2 days ago"},
        {7 * 86400, "1 week ago"},
        {29 * 86400, "4 weeks ago"},
        {30 * 86400, "1 month ago"},
        {364 * 86400, "12 months ago"},
        {365 * 86400, "1 year ago"},
        {3 * 365 * 86400, "3 years ago"},
    };
    for (const auto& [ago, text] : cases) {
        EXPECT_EQ(RelativeTime(now - ago, now), text) << ago;
    }
}

TEST(DevserverSignatureCheck, KnownDigest) {
    // Worked out independently: MD5 of "http://api.example.test" + target + "test-key".
    const std::string target = "/api/game/v1_2/time/?game_id=1";
    // The digest is a literal because ExpectedSignature and CheckSignature could agree with each
    // other and still both be wrong.
    EXPECT_EQ(ExpectedSignature("http://api.example.test", target, "test-key"),
              "fd06770835130b9e06aee866052c5666");
    // The digest was made from the target without its signature argument, so this passes only if
    // the check leaves "&signature=..." out of the text it hashes.
    EXPECT_EQ(CheckSignature("http://api.example.test",
                             target + "&signature=fd06770835130b9e06aee866052c5666", "test-key"),
              SignatureVerdict::Valid);
    // A request that carries no signature gets its own verdict, so it can be told from one that
    // was signed.
    EXPECT_EQ(CheckSignature("http://api.example.test", target, "test-key"),
              SignatureVerdict::Missing);
}

TEST(DevserverBodyPlan, SlicesRepeatedParts) {
    // Each part is a text and its repeat count, so the size is 3 + 0 + 4 + 1 = 8 bytes. The empty
    // part adds nothing but has to stay in the test: its length of zero would break any division
    // by the part's length.
    const BodyPlan plan({{"<", 3}, {"", 5}, {"ab", 2}, {">", 1}});
    ASSERT_EQ(plan.Size(), 8u);
    // A length that runs past the end is cut to what is left.
    EXPECT_EQ(plan.Slice(0, 100), "<<<abab>");
    EXPECT_EQ(plan.Slice(2, 3), "<ab");
    // Bytes 3 to 6 are "abab", so offset 4 starts in the middle of one repeat and the slice runs
    // into the next.
    EXPECT_EQ(plan.Slice(4, 2), "ba");
    EXPECT_EQ(plan.Slice(7, 10), ">");
    // An offset equal to the size is allowed and gives an empty text.
    EXPECT_EQ(plan.Slice(8, 10), "");
    // Sliced in small pieces, the body is the same as in one piece.
    std::string pieces;
    // The steps give "<<<", "aba" and "b>", which splits a repeat across two slices and ends on a
    // short piece.
    for (std::uint64_t offset = 0; offset < plan.Size(); offset += 3) {
        pieces += plan.Slice(offset, 3);
    }
    EXPECT_EQ(pieces, plan.Slice(0, 8));

    const BodyPlan runs({{"x", 5}, {"yz", 2}});
    EXPECT_EQ(runs.Slice(0, 3), "xxx");
    // The five x's fill bytes 0 to 4, so this slice takes the last two of them and then crosses
    // into the next part.
    EXPECT_EQ(runs.Slice(3, 4), "xxyz");
    EXPECT_EQ(runs.Slice(4, 100), "xyzyz");
}

TEST(DevserverBodyPlan, RefusesBodiesOverOneGibibyte) {
    // Two bytes repeated 2^30 times make 2 GiB, and the constructor itself throws. One byte
    // repeated as often is exactly 1 GiB, which is still accepted.
    EXPECT_THROW(BodyPlan({{"xx", std::uint64_t{1} << 30}}), FaultError);
    EXPECT_NO_THROW(BodyPlan({{"x", std::uint64_t{1} << 30}}));
}

// The parameter is the seed's JSON text and a piece of the message that must be reported for it.
class DevserverSeedCheck : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(DevserverSeedCheck, NamesTheFaultyEntry) {
    Database db(":memory:");
    // The schema is made before the transaction begins, so the rollback takes away the seed's rows
    // but leaves the tables for StoreIsEmpty to look at.
    CreateSchema(db);
    const auto& [seed, where] = GetParam();
    try {
        // Declared inside the try block so that unwinding destroys it before the handler runs.
        // Moved outside, it would still be open when the store is checked for emptiness.
        Transaction transaction(db);
        // A syntax error in the JSON would be thrown by parse as another type and pass the handler
        // below, so the seeds here must be well-formed JSON.
        LoadSeed(db, nlohmann::json::parse(seed), 1'800'000'000);
        // FAIL returns from the test, so an accepted seed does not go on to the emptiness check.
        FAIL() << "seed accepted: " << seed;
    } catch (const SeedError& error) {
        // The piece is searched for, not compared whole, as some cases give just the start of a
        // message, such as "must be a whole".
        EXPECT_NE(std::string(error.what()).find(where), std::string::npos) << error.what();
    }
    // The transaction was rolled back: nothing of the seed stayed.
    EXPECT_TRUE(StoreIsEmpty(db));
}

// A game, a user and a table that the cases below can refer to.
#define KNOWN_GAME R"("games": [{"id": 1, "private_key": "k"}])"
// These macros are string literals without the outer braces or a trailing comma, so that a case
// can join them by writing them side by side and adding "{" and "," itself.
#define KNOWN_USER R"("users": [{"id": 1, "username": "a", "token": "t"}])"
#define KNOWN_TABLE R"("tables": [{"id": 1, "game_id": 1, "name": "t"}])"

// Paths count entries from 0, and messages about duplicates name the earlier entry too. Some seeds
// hold two faults and so fix which is reported: the table with "primary": "yes" and the data entry
// with value 5 both refer to a game 1 that their seed lacks, yet the wrong type is what must be
// named. User names are compared without regard to case, so "A" clashes with "a". "1000000000
// years ago" has the form of a relative time but falls before 1970.
INSTANTIATE_TEST_SUITE_P(
    Seeds, DevserverSeedCheck,
    ::testing::Values(
        std::pair{"[]", "the seed must be a JSON object"},
        std::pair{R"({"games": {}})", "games: must be a list"},
        std::pair{R"({"games": [{"id": 1}]})", "games[0].private_key: is missing"},
        std::pair{R"({"games": [{"id": "1", "private_key": "k"}]})",
                  "games[0].id: must be a whole"},
        std::pair{R"({"games": [{"id": 1, "private_key": "k"}, {"id": 1, "private_key": "j"}]})",
                  "games[1].id: 1 is already the ID of games[0]"},
        std::pair{"{" KNOWN_GAME R"(, "users": [{"id": 0, "username": "a", "token": "t"}]})",
                  "users[0].id: must be 1 or more"},
        std::pair{R"({"users": [{"id": 1, "username": "a", "token": "t", "signed_up": "soon"}]})",
                  "users[0].signed_up: must be a Unix time"},
        std::pair{R"({"users": [{"id": 1, "username": "a", "token": "t"},
                                {"id": 2, "username": "A", "token": "u"}]})",
                  "users[1].username: \"A\" is already the name of users[0]"},
        std::pair{R"({"tables": [{"id": 1, "game_id": 1, "name": "t", "primary": "yes"}]})",
                  "tables[0].primary: must be true or false"},
        std::pair{"{" KNOWN_GAME "," KNOWN_TABLE R"(, "scores": [{"table_id": 1, "score": "s",
                      "sort": 1}]})",
                  "scores[0].guest: is missing"},
        std::pair{R"({"data": [{"game_id": 1, "key": "k", "value": 5}]})",
                  "data[0].value: must be a text"},
        // Unknown keys anywhere, with a guess at what was meant.
        std::pair{"{" KNOWN_GAME R"(, "trophy": []})",
                  "trophy: is not a list of a seed (did you mean \"trophies\"?)"},
        std::pair{R"({"games": [{"id": 1, "private_key": "k", "privat_key": "x"}]})",
                  "games[0].privat_key: is not a field of a game (did you mean \"private_key\"?)"},
        std::pair{"{" KNOWN_GAME "," KNOWN_USER R"(,
                      "achievements": [{"trophy_id": 1, "user_id": 1, "when": 5}]})",
                  "achievements[0].when: is not a field of an achievement"},
        // References to what the seed does not hold.
        std::pair{"{" KNOWN_GAME R"(, "tables": [{"id": 1, "game_id": 5, "name": "t"}]})",
                  "tables[0].game_id: the seed has no game 5"},
        std::pair{"{" KNOWN_GAME "," KNOWN_USER "," KNOWN_TABLE R"(,
                      "scores": [{"table_id": 1, "user_id": 99, "score": "s", "sort": 1}]})",
                  "scores[0].user_id: the seed has no user 99"},
        std::pair{"{" KNOWN_GAME "," KNOWN_TABLE R"(,
                      "scores": [{"table_id": 3, "guest": "g", "score": "s", "sort": 1}]})",
                  "scores[0].table_id: the seed has no table 3"},
        std::pair{"{" KNOWN_GAME "," KNOWN_USER "," KNOWN_TABLE R"(, "scores": [
                      {"table_id": 1, "user_id": 1, "guest": "g", "score": "s", "sort": 1}]})",
                  "scores[0]: give either user_id or guest, not both"},
        std::pair{"{" KNOWN_USER R"(, "trophies": [{"id": 1, "game_id": 2, "title": "t"}]})",
                  "trophies[0].game_id: the seed has no game 2"},
        std::pair{"{" KNOWN_GAME "," KNOWN_USER R"(,
                      "achievements": [{"trophy_id": 4, "user_id": 1}]})",
                  "achievements[0].trophy_id: the seed has no trophy 4"},
        std::pair{"{" KNOWN_GAME R"(, "data": [{"game_id": 1, "user_id": 8, "key": "k",
                      "value": "v"}]})",
                  "data[0].user_id: the seed has no user 8"},
        std::pair{"{" KNOWN_USER R"(, "friends": [{"user_id": 1, "friend_id": 2}]})",
                  "friends[0].friend_id: the seed has no user 2"},
        // The same thing twice.
        std::pair{"{" KNOWN_GAME R"(, "tables": [{"id": 1, "game_id": 1, "name": "t"},
                      {"id": 1, "game_id": 1, "name": "u"}]})",
                  "tables[1].id: 1 is already the ID of tables[0]"},
        std::pair{"{" KNOWN_GAME
                  R"(, "tables": [{"id": 1, "game_id": 1, "name": "t", "primary": true},
                      {"id": 2, "game_id": 1, "name": "u", "primary": true}]})",
                  "tables[1].primary: game 1 already has a primary table, tables[0]"},
        std::pair{"{" KNOWN_GAME R"(, "data": [{"game_id": 1, "key": "k", "value": "v"},
                      {"game_id": 1, "key": "k", "value": "w"}]})",
                  "data[1].key: \"k\" is already a key of that scope, in data[0]"},
        // Times the service cannot count with.
        std::pair{R"({"users": [{"id": 1, "username": "a", "token": "t",
                                 "signed_up": -9223372036854775808}]})",
                  "users[0].signed_up: must be a time from 1970 to 9999"},
        std::pair{R"({"users": [{"id": 1, "username": "a", "token": "t",
                                 "last_logged_in": 9223372036854775807}]})",
                  "users[0].last_logged_in: must be a time from 1970 to 9999"},
        std::pair{"{" KNOWN_GAME "," KNOWN_TABLE R"(, "scores": [{"table_id": 1, "guest": "g",
                      "score": "s", "sort": 1, "stored": "1000000000 years ago"}]})",
                  "scores[0].stored: must be a time from 1970 to 9999"}));

TEST(DevserverSeedLoading, ReadsRelativeTimes) {
    Database db(":memory:");
    CreateSchema(db);
    // Nothing is committed here: the query below runs on the same connection and so sees the rows
    // of the open transaction.
    Transaction transaction(db);
    // The last argument is the current time that relative texts are counted from: "2 days ago"
    // becomes 1,000,000 - 172,800 = 827,200. A plain number such as 5 is taken as the Unix time
    // itself.
    LoadSeed(db, nlohmann::json::parse(R"({"users": [
        {"id": 1, "username": "a", "token": "t", "signed_up": "2 days ago", "last_logged_in": 5}]})"),
             1'000'000);
    // The order of the columns here sets the indexes used to read them below.
    Statement user(db, "SELECT signed_up, last_logged_in FROM users");
    ASSERT_TRUE(user.Step());
    EXPECT_EQ(user.Integer(0), 1'000'000 - 2 * 86400);
    EXPECT_EQ(user.Integer(1), 5);
}

}  // namespace
}  // namespace kestrove::devserver
