// What the request log and the console add to a refusal whose message cannot
// say what was wrong: a player the store does not hold (with the nearest name
// it does) told from a token that is not the player's, and the games the store
// holds for a game it does not. The answer itself stays the service's own, and
// no token, sent or stored, is ever shown.
#include <algorithm>
#include <cctype>

#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

using nlohmann::json;

constexpr const char* kNoSuchUser = "No such user with the credentials passed in could be found.";
constexpr const char* kBadGame = "The game ID you passed in does not point to a valid game.";

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The answer is exactly the service's refusal: success "false" and the message, nothing more.
void ExpectPlainRefusal(const Answer& answer, const std::string& message) {
    ASSERT_TRUE(answer.Received());
    EXPECT_EQ(answer.json, json({{"response", {{"success", "false"}, {"message", message}}}}))
        << answer.body;
}

struct CredentialsCase {
    const char* name;
    const char* resource;
    std::string args;
    std::string message;
    std::string explanation;  // "" when the log holds none
    std::string sentToken;    // never shown ("" when none was sent)
};

void PrintTo(const CredentialsCase& test, std::ostream* out) {
    *out << test.name;
}

const std::string kAliceWrongToken =
    "the player \"Alice\", user 1, is in the store, but the token sent is not theirs; the "
    "dashboard shows their token when asked";

const CredentialsCase kCredentials[] = {
    {"UnknownName", "users/auth", "&username=Nobody&user_token=nobody-token", kNoSuchUser,
     "no player named \"Nobody\" is in the store", "nobody-token"},
    {"NearSpelling", "users/auth", "&username=Alise&user_token=alice-token", kNoSuchUser,
     "no player named \"Alise\" is in the store; did you mean \"Alice\"?", "alice-token"},
    {"NearSpellingInOtherCapitals", "sessions/open", "&username=CAROL+SMYTH&user_token=x",
     kNoSuchUser, "no player named \"CAROL SMYTH\" is in the store; did you mean \"Carol Smith\"?",
     ""},
    {"WrongToken", "users/auth", "&username=Alice&user_token=bob-token", kNoSuchUser,
     kAliceWrongToken, "bob-token"},
    {"WrongTokenForANameInOtherCapitals", "scores/add",
     "&username=aLiCe&user_token=wrong-one&score=1&sort=1", kNoSuchUser, kAliceWrongToken,
     "wrong-one"},
    {"TokenWithALineEnd", "friends", "&username=Alice&user_token=alice-token%0D", kNoSuchUser,
     "the player \"Alice\", user 1, is in the store, but the token sent has blanks or line ends "
     "around it that theirs has not; the dashboard shows their token when asked",
     "alice-token"},
    {"TokenInCapitals", "trophies", "&username=Bob&user_token=BOB-TOKEN", kNoSuchUser,
     "the player \"Bob\", user 2, is in the store, but the token sent differs from theirs in "
     "capitals only; the dashboard shows their token when asked",
     "bob-token"},
    {"EmptyToken", "sessions/ping", "&username=Bob&user_token=", kNoSuchUser,
     "the player \"Bob\", user 2, is in the store, but the token sent is empty; the dashboard "
     "shows their token when asked",
     ""},
    // Refusals whose message says it all carry no explanation.
    {"UnknownNameOfAFetch", "users", "&username=Nobody", "No such user could be found.", "", ""},
    {"NoOpenSession", "sessions/check", kBob, "There is no open session for the user.", "",
     "bob-token"},
};

class DevserverCredentialsExplanation : public DevServerTest,
                                        public ::testing::WithParamInterface<CredentialsCase> {};

TEST_P(DevserverCredentialsExplanation, SaysWhichPartDidNotMatch) {
    const CredentialsCase& test = GetParam();
    ExpectPlainRefusal(Call(test.resource, test.args), test.message);

    const json entry = Requests().back();
    if (test.explanation.empty()) {
        EXPECT_EQ(entry["explanation"], nullptr);
        EXPECT_EQ(Server().Output().find(test.message + " ("), std::string::npos);
        return;
    }
    EXPECT_EQ(entry["explanation"], test.explanation);
    EXPECT_NE(Server().Output().find(test.message + " (" + test.explanation + ")\n"),
              std::string::npos)
        << Server().Output();

    // Neither the token sent nor any stored one, in any capitals.
    const std::string shown = Lowered(entry["explanation"].dump() + Server().Output());
    for (const std::string& token : {test.sentToken, std::string("alice-token"),
                                     std::string("bob-token"), std::string("carol token")}) {
        if (!token.empty()) {
            EXPECT_EQ(shown.find(Lowered(token)), std::string::npos) << token;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, DevserverCredentialsExplanation,
                         ::testing::ValuesIn(kCredentials),
                         [](const auto& info) { return std::string(info.param.name); });

struct GameCase {
    const char* name;
    int seededGames;  // -1: the test seed's two games; else a seed of this many
    const char* gameId;
    std::string explanation;
};

// "1 "Game 1", 2 "Game 2", ...": the first `count` of a seed of made-up games.
std::string GamesListed(int count) {
    std::string listed;
    for (int id = 1; id <= count; ++id) {
        listed +=
            (id == 1 ? "" : ", ") + std::to_string(id) + " \"Game " + std::to_string(id) + "\"";
    }
    return listed;
}

const std::string kSetTheProperty = "; set the object's \"Game ID\" property to one of these IDs";

const GameCase kGames[] = {
    {"UnknownGame", -1, "5",
     "there is no game 5; the store holds 2 games: 1 \"Test Game\", 2 \"Other Game\"" +
         kSetTheProperty},
    {"NotANumber", -1, "abc",
     "the game ID \"abc\" is not a whole number; the store holds 2 games: 1 \"Test Game\", 2 "
     "\"Other Game\"" +
         kSetTheProperty},
    {"OneGame", 1, "7",
     "there is no game 7; the store holds 1 game: 1 \"Game 1\"" + kSetTheProperty},
    {"AsManyAsListed", 10, "11",
     "there is no game 11; the store holds 10 games: " + GamesListed(10) + kSetTheProperty},
    {"MoreThanListed", 13, "99",
     "there is no game 99; the store holds 13 games: " + GamesListed(10) + ", and 3 more" +
         kSetTheProperty},
    {"NoGame", 0, "1",
     "there is no game 1; the store holds no game: start the server with a seed that has one, "
     "--seed FILE"},
};

void PrintTo(const GameCase& test, std::ostream* out) {
    *out << test.name;
}

class DevserverGameExplanation : public DevServerTest,
                                 public ::testing::WithParamInterface<GameCase> {};

TEST_P(DevserverGameExplanation, ListsTheGamesTheStoreHolds) {
    const GameCase& test = GetParam();
    test_support::ScratchDirectory files;
    if (test.seededGames >= 0) {
        json games = json::array();
        for (int id = 1; id <= test.seededGames; ++id) {
            games.push_back({{"id", id},
                             {"name", "Game " + std::to_string(id)},
                             {"private_key", "key-" + std::to_string(id)}});
        }
        Start({"--memory", "--seed", files.Write("seed.json", json{{"games", games}}.dump())});
    }
    ExpectPlainRefusal(Call("time", "", test.gameId), kBadGame);

    const json entry = Requests().back();
    EXPECT_EQ(entry["explanation"], test.explanation);
    EXPECT_NE(Server().Output().find(std::string(kBadGame) + " (" + test.explanation + ")\n"),
              std::string::npos)
        << Server().Output();
    // Games are named, never their keys.
    EXPECT_EQ(entry["explanation"].dump().find("key"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, DevserverGameExplanation, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace devserver_test
