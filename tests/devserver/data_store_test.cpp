// The data store: the game's scope and each user's scope, key listings by
// pattern, and the update operations.
#include <vector>

#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

// Sends signed data-store calls to a running server and checks both the answer and what is stored
// afterwards. Without user arguments a call works on the game's scope; with kAlice or kBob put
// before the other arguments it works on that user's. Stored reads a key back and gives its value,
// or "refused: " and the message, so both outcomes can be compared as text. The tests count on
// keys from the seed, such as counter and greeting, and the exact key lists hold only while no
// other test's keys are in the same store.
struct UpdateCase {
    const char* name;
    const char* stored;
    const char* value;
    const char* operation;
    const char* result;   // the new value, or nullptr when refused
    const char* refusal;  // the message when refused
};

// Arithmetic works on 64-bit whole numbers kept as text. Division cuts toward zero, so -7 / 2 is
// -3 and not -4. 4611686018427387904 is 2^62, and doubling it gives 2^63, one more than the
// largest value; the smallest value divided by -1 would be 2^63 as well. Append and prepend treat
// numbers as plain text, so 10 and 5 make 105.
const UpdateCase kUpdates[] = {
    {"Add", "10", "5", "add", "15", nullptr},
    {"AddNegative", "10", "-15", "add", "-5", nullptr},
    {"Subtract", "10", "3", "subtract", "7", nullptr},
    {"Multiply", "10", "4", "multiply", "40", nullptr},
    {"MultiplyNegative", "-6", "7", "multiply", "-42", nullptr},
    {"Divide", "10", "3", "divide", "3", nullptr},
    {"DivideTowardZero", "-7", "2", "divide", "-3", nullptr},
    {"Append", "ab", "cd", "append", "abcd", nullptr},
    {"Prepend", "ab", "cd", "prepend", "cdab", nullptr},
    {"AppendNothing", "ab", "", "append", "ab", nullptr},
    {"AppendToNumber", "10", "5", "append", "105", nullptr},
    {"DivideByZero", "10", "0", "divide", nullptr, "The value cannot be divided by zero."},
    {"StoredTextIsNoNumber", "abc", "1", "add", nullptr,
     "The stored value must be a whole number for this operation."},
    {"ValueIsNoNumber", "10", "1.5", "add", nullptr,
     "The value must be a whole number for this operation."},
    {"Overflow", "9223372036854775807", "1", "add", nullptr,
     "The result of the operation is out of range."},
    {"MultiplyOverflow", "4611686018427387904", "2", "multiply", nullptr,
     "The result of the operation is out of range."},
    {"SmallestDividedByMinusOne", "-9223372036854775808", "-1", "divide", nullptr,
     "The result of the operation is out of range."},
    {"OperationIsCaseSensitive", "10", "1", "Add", nullptr,
     "The operation must be add, subtract, multiply, divide, append or prepend."},
    {"EmptyOperation", "10", "1", "", nullptr,
     "The operation must be add, subtract, multiply, divide, append or prepend."},
};

// DevServerTest is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class DevserverDataUpdate : public DevServerTest,
                            public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(DevserverDataUpdate, UpdatesOrLeavesTheValue) {
    const UpdateCase& test = GetParam();
    for (const std::string identity : {"", kAlice}) {  // both scopes behave alike
        // An ASSERT, because without the stored value the update would be refused for a missing
        // key and the case would prove nothing.
        ASSERT_EQ(
            Call("data-store/set", identity + "&key=k&data=" + FormEncode(test.stored)).Success(),
            "true");
        // The operation is sent even when it is empty, so that case tests an empty argument and
        // not an absent one.
        const Answer answer =
            Call("data-store/update", identity + "&key=k&value=" + FormEncode(test.value) +
                                          "&operation=" + FormEncode(test.operation));
        if (test.result) {
            ASSERT_EQ(answer.Success(), "true") << answer.body;
            // The expected value is a text, so the answer must hold the JSON string "15"; the
            // number 15 would not compare equal.
            EXPECT_EQ(answer.Response().at("data"), test.result);
            EXPECT_EQ(Stored("k", identity), test.result);
        } else {
            EXPECT_EQ(answer.Success(), "false");
            EXPECT_EQ(answer.Message(), test.refusal);
            // A refused update must leave the old value in place, which the message alone would
            // not show.
            EXPECT_EQ(Stored("k", identity), test.stored);
        }
    }
}

// gtest builds test names from these, so the names in the table must be unique and hold no blanks
// or punctuation.
INSTANTIATE_TEST_SUITE_P(Operations, DevserverDataUpdate, ::testing::ValuesIn(kUpdates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevServerTest, UpdatingAMissingKeyIsRefused) {
    // Unlike set, update does not create a key that is not there.
    const Answer answer = Call("data-store/update", "&key=absent&value=1&operation=add");
    EXPECT_EQ(answer.Message(), "There is no item with the key passed in.");
    // The key counter exists, so the absent value is the one thing wrong with this request.
    EXPECT_EQ(Call("data-store/update", "&key=counter&operation=add").Message(),
              "You must enter the \"value\" argument with the request.");
}

struct PatternCase {
    const char* pattern;  // nullptr: no pattern argument
    // Compared as a whole list, so the order counts as well as the keys; the expected lists are
    // alphabetical.
    std::vector<std::string> keys;
};

// A star may stand for several characters: "c*n*r" takes counter as c, ou, n, te, r, but not
// colour, which has no n.
class DevserverKeyListing : public DevServerTest,
                            public ::testing::WithParamInterface<PatternCase> {};

TEST_P(DevserverKeyListing, ListsMatchingKeysInOrder) {
    std::string args;
    // A null pattern leaves the argument out, while "" sends it empty; both must list the whole
    // scope.
    if (GetParam().pattern) {
        args = std::string("&pattern=") + FormEncode(GetParam().pattern);
    }
    const Answer answer = Call("data-store/get-keys", args);
    ASSERT_EQ(answer.Success(), "true") << answer.body;
    std::vector<std::string> keys;
    // at() throws when "keys" is absent, so a pattern that matches nothing must still be answered
    // with success and an empty list.
    for (const auto& key : answer.Response().at("keys")) {
        keys.push_back(key.at("key"));
    }
    EXPECT_EQ(keys, GetParam().keys);
}

// The game's scope of game 1 holds colour, counter and greeting.
INSTANTIATE_TEST_SUITE_P(Patterns, DevserverKeyListing,
                         ::testing::Values(PatternCase{nullptr, {"colour", "counter", "greeting"}},
                                           PatternCase{"", {"colour", "counter", "greeting"}},
                                           PatternCase{"*", {"colour", "counter", "greeting"}},
                                           PatternCase{"c*", {"colour", "counter"}},
                                           PatternCase{"*r", {"colour", "counter"}},
                                           PatternCase{"c*n*r", {"counter"}},
                                           PatternCase{"*e*", {"counter", "greeting"}},
                                           PatternCase{"greeting", {"greeting"}},
                                           PatternCase{"greet", {}}, PatternCase{"x*", {}}));

TEST_F(DevServerTest, GameAndUserScopesAreSeparate) {
    // The same key goes into three scopes with different values, so a mix-up would show as another
    // scope's text.
    ASSERT_EQ(Call("data-store/set", "&key=shared&data=game").Success(), "true");
    ASSERT_EQ(Call("data-store/set", std::string(kAlice) + "&key=shared&data=alice").Success(),
              "true");
    ASSERT_EQ(Call("data-store/set", std::string(kBob) + "&key=shared&data=bob").Success(), "true");
    EXPECT_EQ(Stored("shared"), "game");
    EXPECT_EQ(Stored("shared", kAlice), "alice");
    EXPECT_EQ(Stored("shared", kBob), "bob");
    EXPECT_EQ(Stored("coins", kAlice), "5");
    // No scope falls back on another: Alice's coins are not found in the game's scope, nor the
    // game's greeting in hers.
    EXPECT_EQ(Stored("coins"), "refused: There is no item with the key passed in.");
    EXPECT_EQ(Stored("greeting", kAlice), "refused: There is no item with the key passed in.");
    // Each game has its own store.
    SignedClient otherGame(Server().Port(), "other-key", Server().BaseUrl());
    EXPECT_EQ(otherGame.Call("data-store", "&key=greeting", "2").Response()["data"], "other game");
    // counter is a key of the first game, so finding it here would mean that the games share a
    // store.
    EXPECT_EQ(otherGame.Call("data-store", "&key=counter", "2").Success(), "false");

    const Answer aliceKeys = Call("data-store/get-keys", kAlice);
    EXPECT_EQ(aliceKeys.Response()["keys"],
              nlohmann::json::parse(R"([{"key":"coins"},{"key":"shared"}])"));

    // Removing Alice's key must leave the game's key of the same name alone.
    ASSERT_EQ(Call("data-store/remove", std::string(kAlice) + "&key=shared").Success(), "true");
    EXPECT_EQ(Stored("shared"), "game");
    EXPECT_EQ(Stored("shared", kAlice), "refused: There is no item with the key passed in.");
}

TEST_F(DevServerTest, QueryValuesAreDecodedAsAWebForm) {
    // A blank sent as a plus sign arrives as a blank; %2B is a plus sign.
    ASSERT_EQ(Call("data-store/set", "&key=my+key&data=a+b%2Bc%26d%3De").Success(), "true");
    // The query is split before its escapes are decoded, so %26 and %3D end up as & and = inside
    // the value instead of cutting it short.
    EXPECT_EQ(Stored("my key"), "a b+c&d=e");
    const Answer keys = Call("data-store/get-keys", "&pattern=my*");
    EXPECT_EQ(keys.Response()["keys"], nlohmann::json::parse(R"([{"key":"my key"}])"));
    // UTF-8 text, line ends and an empty value come back unchanged.
    ASSERT_EQ(Call("data-store/set", "&key=text&data=%C3%A9t%C3%A9%0D%0Anext").Success(), "true");
    EXPECT_EQ(Stored("text"), "\xC3\xA9t\xC3\xA9\r\nnext");
    ASSERT_EQ(Call("data-store/set", "&key=empty&data=").Success(), "true");
    // An empty value is still an item: a key that was not stored would read back as "refused: ".
    EXPECT_EQ(Stored("empty"), "");
}

TEST_F(DevServerTest, SettingReplacesAndEmptyKeysAreRefused) {
    ASSERT_EQ(Call("data-store/set", "&key=greeting&data=bye").Success(), "true");
    EXPECT_EQ(Stored("greeting"), "bye");
    // An empty key has its own message in all three calls. The data argument is there for set, and
    // the other two must give the same refusal with it present.
    for (const char* resource : {"data-store", "data-store/remove", "data-store/set"}) {
        EXPECT_EQ(Call(resource, "&key=&data=x").Message(),
                  "The \"key\" argument must not be empty.")
            << resource;
    }
}

TEST_F(DevServerTest, TwoMegabyteTargetsAreAccepted) {
    // The letter x needs no percent-encoding, so the request target is just a little longer than
    // these 2,000,000 bytes.
    const std::string data(2'000'000, 'x');
    const Answer set = Call("data-store/set", "&key=big&data=" + data);
    ASSERT_TRUE(set.Received());
    ASSERT_EQ(set.Success(), "true") << set.body.substr(0, 200);
    EXPECT_EQ(Stored("big"), data);
    // A stored value may grow beyond what one request carries: 2,000,000 bytes are added to the
    // 2,000,000 already there.
    const Answer appended =
        Call("data-store/update", "&key=big&value=" + data + "&operation=append");
    ASSERT_EQ(appended.Success(), "true");
    EXPECT_EQ(appended.Response()["data"].get<std::string>().size(), 4'000'000u);
}

}  // namespace
}  // namespace devserver_test
