// The store in-process: seeds checked and loaded, the store exported as a
// seed and shown as the dashboard reads it.
#include <gtest/gtest.h>

#include "tools/devserver/store/seed_reader.h"
#include "tools/devserver/store/seed_store.h"
#include "tools/devserver/store/spelling_guess.h"
#include "tools/devserver/store/store_schema.h"
#include "tools/devserver/store/store_view.h"

namespace kestrove::devserver {
namespace {

// The pair holds a seed as JSON text and a piece of the error message that it must cause.
class DevserverSeedCheck : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// Loads one faulty seed into an empty store and checks two things: that the error says where the
// fault is, and that nothing of the seed is left behind. Any exception other than SeedError
// escapes the handler and fails the test as well.
TEST_P(DevserverSeedCheck, NamesTheFaultyEntry) {
    // Each case gets a database of its own in memory, so no case can see the rows of another.
    Database db(":memory:");
    CreateSchema(db);
    const auto& [seed, where] = GetParam();
    try {
        // It must be declared inside the try block. When LoadSeed throws, leaving the block
        // destroys the transaction before the handler runs, and as it was never committed its
        // changes are undone. Declared outside, it would still be open when the store is checked
        // for emptiness.
        Transaction transaction(db);
        // The last argument is the present time in Unix seconds, from which texts such as "2 days
        // ago" are counted back.
        LoadSeed(db, nlohmann::json::parse(seed), 1'800'000'000);
        FAIL() << "seed accepted: " << seed;
    } catch (const SeedError& error) {
        // A part of the message is enough, so a row can leave out wording it does not care about,
        // as "games[0].id: must be a whole" does.
        EXPECT_NE(std::string(error.what()).find(where), std::string::npos) << error.what();
    }
    // The transaction was rolled back: nothing of the seed stayed.
    EXPECT_TRUE(StoreIsEmpty(db));
}

// A game, a user and a table that the cases below can refer to.
#define KNOWN_GAME R"("games": [{"id": 1, "private_key": "k"}])"
// These are macros and not constants because the compiler joins neighbouring string literals: "{"
// KNOWN_GAME "," KNOWN_USER "}" becomes one seed. Each is a bare member, so a case adds the braces
// and commas itself.
#define KNOWN_USER R"("users": [{"id": 1, "username": "a", "token": "t"}])"
// It belongs to game 1, so a seed that uses it needs KNOWN_GAME too, or the missing game would be
// a fault of its own.
#define KNOWN_TABLE R"("tables": [{"id": 1, "game_id": 1, "name": "t"}])"

// The rows go from the form of entries to unknown keys, references, repeats and times. A place
// reads as list[index].field, counted from 0; a fault of the entry as a whole, such as a score
// with both user_id and guest, has no field. For a repeat the later entry is blamed and the
// earlier one named. What counts as a repeat can be wider than equal text: "A" clashes with "a" as
// a username, and friendship has no direction, so 2 and 1 repeat 1 and 2. Two data items clash by
// key even when their values differ.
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
        std::pair{"{" KNOWN_USER R"(, "friends": [{"user_id": 1, "friend_id": 1}]})",
                  "friends[0].friend_id: a user cannot be their own friend"},
        std::pair{R"({"users": [{"id": 1, "username": "a", "token": "t"},
                                {"id": 2, "username": "b", "token": "u"}],
                      "friends": [{"user_id": 1, "friend_id": 2}, {"user_id": 2, "friend_id": 1}]})",
                  "friends[1]: users 2 and 1 are already friends, in friends[0]"},
        std::pair{"{" KNOWN_GAME "," KNOWN_USER R"(, "trophies": [{"id": 4, "game_id": 1,
                      "title": "t"}], "achievements": [{"trophy_id": 4, "user_id": 1},
                      {"trophy_id": 4, "user_id": 1}]})",
                  "achievements[1]: user 1 already holds trophy 4, in achievements[0]"},
        std::pair{R"({"games": [5]})", "games[0]: must be an object: a game"},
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

// Checks that a relative time is counted back from the given present, while a number is taken as
// it stands.
TEST(DevserverSeedLoading, ReadsRelativeTimes) {
    Database db(":memory:");
    CreateSchema(db);
    // It is never committed. The query below runs on the same connection and so sees the rows
    // anyway, and they vanish with the transaction at the end of the test.
    Transaction transaction(db);
    LoadSeed(db, nlohmann::json::parse(R"({"users": [
        {"id": 1, "username": "a", "token": "t", "signed_up": "2 days ago", "last_logged_in": 5}]})"),
             1'000'000);
    Statement user(db, "SELECT signed_up, last_logged_in FROM users");
    ASSERT_TRUE(user.Step());
    // Two days are 172 800 seconds, so 1 000 000 becomes 827 200.
    EXPECT_EQ(user.Integer(0), 1'000'000 - 2 * 86400);
    EXPECT_EQ(user.Integer(1), 5);
}

// Every list and field of a seed, times as Unix seconds, so that the export
// and the view of the store it makes can be written out in full.
constexpr const char* kWholeSeed = R"({
    "games": [{"id": 2, "name": "Two", "private_key": "k2"}, {"id": 1, "private_key": "k1"}],
    "users": [
        {"id": 1, "username": "Ann", "token": "a", "signed_up": 100, "last_logged_in": 200},
        {"id": 2, "username": "Dev", "token": "d", "type": "Developer", "status": "Banned",
         "developer_name": "Studio", "developer_website": "https://studio.example",
         "developer_description": "We test.", "signed_up": 300, "last_logged_in": 400},
        {"id": 3, "username": "Cy", "token": "c", "signed_up": 500, "last_logged_in": 600}
    ],
    "friends": [{"user_id": 2, "friend_id": 1}, {"user_id": 1, "friend_id": 3}],
    "tables": [
        {"id": 10, "game_id": 1, "name": "Main", "primary": true},
        {"id": 5, "game_id": 1, "name": "Side", "description": "Second"}
    ],
    "scores": [
        {"table_id": 10, "guest": "Guest", "score": "3 pts", "sort": 3, "extra_data": "x",
         "stored": 600},
        {"table_id": 10, "user_id": 1, "score": "9 pts", "sort": 9, "stored": 500}
    ],
    "trophies": [
        {"id": 7, "game_id": 1, "title": "Gold", "difficulty": "Gold",
         "image_url": "https://img.example/7.png"},
        {"id": 3, "game_id": 2, "title": "First"}
    ],
    "achievements": [{"trophy_id": 7, "user_id": 2, "achieved": 700}],
    "data": [
        {"game_id": 1, "user_id": 1, "key": "coins", "value": "5"},
        {"game_id": 1, "key": "k", "value": "0123456789"}
    ]
})";

// The seed above holds no relative times, so this value leaves no trace in the stored rows. It
// matters for the view, which reports the present and works out from it how long a session has
// left.
constexpr std::int64_t kNow = 1'800'000'000;

// Starts every test with the whole seed loaded. GoogleTest makes a new fixture object for each
// test, and with it a new database in memory, so rows that one test adds or changes never reach
// the next.
class DevserverWholeStore : public ::testing::Test {
protected:
    // The schema must exist before the seed is loaded, and the commit is essential: without it the
    // transaction would undo the load on leaving this function and the tests would find an empty
    // store.
    void SetUp() override {
        CreateSchema(db_);
        Transaction transaction(db_);
        LoadSeed(db_, nlohmann::json::parse(kWholeSeed), kNow);
        transaction.Commit();
    }

    Database db_{":memory:"};
};

// Lists and fields in the order of a seed, defaults written out, a game's own
// data without a user and a guest's score without one; friendships in the
// order they were given, scores in the order they were stored.
TEST_F(DevserverWholeStore, ExportsItAsTheSeedItCameFrom) {
    // Compared as text, so the order of fields and entries counts, not just their values. The seed
    // gives games 2 and 1, tables 10 and 5 and trophies 7 and 3; the export sorts each by ID. Of
    // the data items, the game's own comes before the user's, though it was given second. The
    // guest's score stays first although its stored time of 600 is later than the other's 500:
    // what counts is the order in which the rows were added, not that field. Fields the seed left
    // out appear with their defaults, such as "User", "Active" and "Bronze".
    EXPECT_EQ(SeedToJson(ExportStore(db_)).dump(4), R"({
    "games": [
        {
            "id": 1,
            "name": "",
            "private_key": "k1"
        },
        {
            "id": 2,
            "name": "Two",
            "private_key": "k2"
        }
    ],
    "users": [
        {
            "id": 1,
            "username": "Ann",
            "token": "a",
            "type": "User",
            "status": "Active",
            "developer_name": "",
            "developer_website": "",
            "developer_description": "",
            "signed_up": 100,
            "last_logged_in": 200
        },
        {
            "id": 2,
            "username": "Dev",
            "token": "d",
            "type": "Developer",
            "status": "Banned",
            "developer_name": "Studio",
            "developer_website": "https://studio.example",
            "developer_description": "We test.",
            "signed_up": 300,
            "last_logged_in": 400
        },
        {
            "id": 3,
            "username": "Cy",
            "token": "c",
            "type": "User",
            "status": "Active",
            "developer_name": "",
            "developer_website": "",
            "developer_description": "",
            "signed_up": 500,
            "last_logged_in": 600
        }
    ],
    "friends": [
        {
            "user_id": 2,
            "friend_id": 1
        },
        {
            "user_id": 1,
            "friend_id": 3
        }
    ],
    "tables": [
        {
            "id": 5,
            "game_id": 1,
            "name": "Side",
            "description": "Second",
            "primary": false
        },
        {
            "id": 10,
            "game_id": 1,
            "name": "Main",
            "description": "",
            "primary": true
        }
    ],
    "scores": [
        {
            "table_id": 10,
            "guest": "Guest",
            "score": "3 pts",
            "sort": 3,
            "extra_data": "x",
            "stored": 600
        },
        {
            "table_id": 10,
            "user_id": 1,
            "score": "9 pts",
            "sort": 9,
            "extra_data": "",
            "stored": 500
        }
    ],
    "trophies": [
        {
            "id": 3,
            "game_id": 2,
            "title": "First",
            "description": "",
            "difficulty": "Bronze",
            "image_url": ""
        },
        {
            "id": 7,
            "game_id": 1,
            "title": "Gold",
            "description": "",
            "difficulty": "Gold",
            "image_url": "https://img.example/7.png"
        }
    ],
    "achievements": [
        {
            "trophy_id": 7,
            "user_id": 2,
            "achieved": 700
        }
    ],
    "data": [
        {
            "game_id": 1,
            "key": "k",
            "value": "0123456789"
        },
        {
            "game_id": 1,
            "user_id": 1,
            "key": "coins",
            "value": "5"
        }
    ]
})");
}

// The view serves a reader, not a reload, and so differs from the export. Scores sit inside their
// table, best first, and holders inside their trophy. Friends are ordered by user, and trophies by
// game before ID, which puts 7 of game 1 ahead of 3 of game 2. A guest's score has a null user,
// and a game's own data has user 0. Developer details and image addresses are left out.
TEST_F(DevserverWholeStore, ShowsItAsTheDashboardReadsIt) {
    // A seed has no list of sessions, so one is written straight into the table. Its last ping was
    // 30 seconds ago, which leaves 90 of the 120 seconds of session_lifetime; that the session was
    // opened 100 seconds ago does not shorten it.
    Statement(db_,
              "INSERT INTO sessions (game_id, user_id, opened, last_ping, status)"
              " VALUES (1, 2, ?1, ?2, 'idle')")
        .BindAll(kNow - 100, kNow - 30)
        .Run();
    // The zeros for "now", "opened" and "last_ping" only hold the places, since a raw string
    // cannot contain the value of kNow; they are filled in below, before the comparison.
    nlohmann::json expected = nlohmann::json::parse(R"({
        "now": 0,
        "session_lifetime": 120,
        "games": [{"id": 1, "name": "", "private_key": "k1"},
                  {"id": 2, "name": "Two", "private_key": "k2"}],
        "users": [{"id": 1, "username": "Ann", "token": "a", "type": "User", "status": "Active",
                   "signed_up": 100, "last_logged_in": 200},
                  {"id": 2, "username": "Dev", "token": "d", "type": "Developer",
                   "status": "Banned", "signed_up": 300, "last_logged_in": 400},
                  {"id": 3, "username": "Cy", "token": "c", "type": "User", "status": "Active",
                   "signed_up": 500, "last_logged_in": 600}],
        "friends": [{"user_id": 1, "friend_id": 3}, {"user_id": 2, "friend_id": 1}],
        "sessions": [{"game_id": 1, "user_id": 2, "opened": 0, "last_ping": 0, "status": "idle",
                      "expires_in": 90}],
        "tables": [
            {"id": 5, "game_id": 1, "name": "Side", "description": "Second", "primary": false,
             "score_count": 0, "scores": []},
            {"id": 10, "game_id": 1, "name": "Main", "description": "", "primary": true,
             "score_count": 2, "scores": [
                {"user_id": 1, "guest": "", "score": "9 pts", "sort": 9, "extra_data": "",
                 "stored": 500},
                {"user_id": null, "guest": "Guest", "score": "3 pts", "sort": 3,
                 "extra_data": "x", "stored": 600}]}],
        "trophies": [
            {"id": 7, "game_id": 1, "title": "Gold", "description": "", "difficulty": "Gold",
             "holders": [{"user_id": 2, "achieved": 700}]},
            {"id": 3, "game_id": 2, "title": "First", "description": "", "difficulty": "Bronze",
             "holders": []}],
        "data": [
            {"game_id": 1, "user_id": 0, "key": "k", "value": "0123456789", "value_size": 10},
            {"game_id": 1, "user_id": 1, "key": "coins", "value": "5", "value_size": 1}]
    })");
    expected["now"] = kNow;
    expected["sessions"][0]["opened"] = kNow - 100;
    expected["sessions"][0]["last_ping"] = kNow - 30;
    // Compared as JSON values, unlike the export: the order of fields within an object does not
    // matter, but the order of each list does.
    EXPECT_EQ(StoreView(db_, kNow), expected);
}

// A table shows its 100 best scores beside the count of all; a long value its
// first 2000 bytes beside its whole size.
TEST_F(DevserverWholeStore, CutsLongTablesAndValues) {
    // Table 5 has no scores in the seed, so these 101 are all it holds, one more than the view
    // shows. They are added from worst to best, so a view that kept the order of insertion would
    // fail.
    for (int sort = 1; sort <= 101; ++sort) {
        Statement(db_,
                  "INSERT INTO scores (table_id, guest, score, sort, stored)"
                  " VALUES (5, 'g', 's', ?1, 0)")
            .BindAll(std::int64_t{sort})
            .Run();
    }
    // Only the game's own item has the key "k", so one row changes. Its new value is one byte over
    // the limit, and as "v" takes a single byte, characters and bytes agree.
    Statement(db_, "UPDATE data_items SET value = ?1 WHERE key = 'k'")
        .BindAll(std::string(2001, 'v'))
        .Run();

    const nlohmann::json view = StoreView(db_, kNow);
    // Table 5 comes first because the tables of a game are ordered by ID. The reference points
    // into view, which therefore has to outlive it.
    const nlohmann::json& side = view["tables"][0];
    EXPECT_EQ(side["score_count"], 101);
    // An assertion that stops the test, because the lines below read index 99, which must exist.
    ASSERT_EQ(side["scores"].size(), 100u);
    EXPECT_EQ(side["scores"][0]["sort"], 101);
    // From 101 downwards, index 99 holds 101 - 99 = 2, so the score left out is the lowest, 1.
    EXPECT_EQ(side["scores"][99]["sort"], 2);
    EXPECT_EQ(view["data"][0]["value"], std::string(2000, 'v'));
    // The size is that of the stored value, not of the 2000 bytes shown, so a reader can tell that
    // it was cut.
    EXPECT_EQ(view["data"][0]["value_size"], 2001);
}

// A mistyped name, the names it may have meant and the index of the right one in that list, or no
// value when none is near enough. The views in known point to string literals, which last as long
// as the program.
struct NearestCase {
    const char* name;
    std::vector<std::string_view> known;
    std::optional<std::size_t> nearest;
};

// GoogleTest finds this by the type of its argument and shows the name in its messages instead of
// the raw bytes of the case.
void PrintTo(const NearestCase& test, std::ostream* out) {
    *out << test.name;
}

class DevserverNearestName : public ::testing::TestWithParam<NearestCase> {};

TEST_P(DevserverNearestName, IsTheClosestSlipOfTheKeyboard) {
    EXPECT_EQ(NearestOf(GetParam().name, GetParam().known), GetParam().nearest);
}

// "alicja" is one letter from "alicia" but two changes from "alice", so the later entry wins.
// "alice" finds its exact match behind a near one, and "alic" needs one letter for "alice" and two
// for "alicia". The last three rows give no value: twice because nothing in the list is near, with
// "ab" and "xy" sharing no letter, and once because the list is empty.
INSTANTIATE_TEST_SUITE_P(Names, DevserverNearestName,
                         ::testing::Values(NearestCase{"trophy", {"games", "trophies"}, 1},
                                           // The nearest, not the first near one.
                                           NearestCase{"alicja", {"alice", "alicia"}, 1},
                                           NearestCase{"alice", {"alicia", "alice"}, 1},
                                           NearestCase{"alic", {"alice", "alicia"}, 0},
                                           NearestCase{"bob", {"alice", "carol"}, std::nullopt},
                                           NearestCase{"ab", {"xy"}, std::nullopt},
                                           NearestCase{"anything", {}, std::nullopt}));

}  // namespace
}  // namespace kestrove::devserver
