// Every path of the API answers a good request with success "true" and the
// members the extension's expressions read, in the JSON types they expect,
// and refuses a bad one with success "false" and the service's message.
#include <ctime>
#include <map>
#include <vector>

#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

// Checks the development server's API in two ways. Rows of kPathCases describe a single call each,
// and AnswersInTheServicesForm sends the row through Call and tests its outcome and JSON types.
// The TEST_F tests after it cover what one call cannot show: sessions, logins and trophies, where
// a later answer depends on an earlier request. Expected values rest on the seed data, so a test
// must not see the changes another one made.
enum class Kind { Text, Number };

// One value a successful answer must hold. The pointer is a JSON pointer, so "/users/0/id" also
// demands that the list has at least one entry.
struct Member {
    const char* pointer;  // under "response"
    Kind kind;
};

// One request and its expected outcome. The members with defaults stand last so that most rows can
// stop early; a row that names another game has to fill in the member list too, if only with {}.
struct PathCase {
    const char* name;
    const char* resource;
    // Continues a query, so it starts with "&" unless it is empty. Values are written already
    // encoded: "Carol+Smith" stands for a name with a blank.
    std::string args;
    // Compared with the whole message, not with a part of it.
    const char* refusal;  // nullptr: the request must succeed
    std::vector<Member> members = {};
    const char* game = "1";
};

// Joins the values unescaped, so they must already be fit for a query. Creds("", "") yields
// "&username=&user_token=": both arguments are present but empty, which is not the same as leaving
// them out.
std::string Creds(const char* user, const char* token) {
    return std::string("&username=") + user + "&user_token=" + token;
}

// Shared by the three successful user lookups. The rows copy this vector while kPathCases is
// initialised, so it must stay defined above that table. Only the two timestamps are numbers; even
// the ID is text.
const std::vector<Member> kUserMembers = {
    {"/users/0/id", Kind::Text},
    {"/users/0/type", Kind::Text},
    {"/users/0/username", Kind::Text},
    {"/users/0/avatar_url", Kind::Text},
    {"/users/0/signed_up", Kind::Text},
    {"/users/0/signed_up_timestamp", Kind::Number},
    {"/users/0/last_logged_in", Kind::Text},
    {"/users/0/last_logged_in_timestamp", Kind::Number},
    {"/users/0/status", Kind::Text},
    {"/users/0/developer_name", Kind::Text},
    {"/users/0/developer_website", Kind::Text},
    {"/users/0/developer_description", Kind::Text},
};

// The same text answers a wrong token, an empty token and an empty name, so a client cannot tell
// from it which half failed.
constexpr const char* kBadCredentials =
    "No such user with the credentials passed in could be found.";
constexpr const char* kNoSession = "There is no open session for the user.";

// Rows must not see each other's effects: TrophyAchieve gives Alice trophy 101, while the later
// TrophyRevokeNotAchieved needs her to be without it. Likewise TrophyAchieveAgain counts on the
// seed having given her trophy 100. UserUnknownId sends -5, a well-formed integer, and so expects
// the unknown-user message and not one about the number's form.
const PathCase kPathCases[] = {
    {"AuthAccepted", "users/auth", kAlice, nullptr},
    {"AuthWrongToken", "users/auth", Creds("Alice", "wrong"), kBadCredentials},
    {"AuthEmptyIdentity", "users/auth", Creds("", ""), kBadCredentials},
    {"UserByName", "users", "&username=Alice", nullptr, kUserMembers},
    {"UserByNameWithBlank", "users", "&username=Carol+Smith", nullptr, kUserMembers},
    {"UserById", "users", "&user_id=4", nullptr, kUserMembers},
    {"UserUnknownName", "users", "&username=Nobody", "No such user could be found."},
    {"UserUnknownId", "users", "&user_id=-5", "No such user could be found."},
    {"UserWithoutKey", "users", "", "You must enter a username or a user_id with the request."},
    {"SessionOpen", "sessions/open", kAlice, nullptr},
    {"SessionOpenBadUser", "sessions/open", Creds("Alice", "x"), kBadCredentials},
    {"SessionPingWithoutSession", "sessions/ping", kAlice, kNoSession},
    {"SessionCheckWithoutSession", "sessions/check", kAlice, kNoSession},
    {"SessionCloseWithoutSession", "sessions/close", kAlice, kNoSession},
    {"Friends", "friends", kAlice, nullptr, {{"/friends/0/friend_id", Kind::Text}}},
    {"FriendsBadUser", "friends", Creds("Alice", ""), kBadCredentials},
    {"Time",
     "time",
     "",
     nullptr,
     {{"/year", Kind::Text},
      {"/month", Kind::Text},
      {"/day", Kind::Text},
      {"/hour", Kind::Text},
      {"/minute", Kind::Text},
      {"/second", Kind::Text},
      {"/timestamp", Kind::Number},
      {"/timezone", Kind::Text}}},
    {"TimeUnknownGame",
     "time",
     "",
     "The game ID you passed in does not point to a valid game.",
     {},
     "99"},
    {"DataFetch", "data-store", "&key=greeting", nullptr, {{"/data", Kind::Text}}},
    {"DataFetchMissing", "data-store", "&key=nope", "There is no item with the key passed in."},
    {"DataKeys", "data-store/get-keys", "", nullptr, {{"/keys/0/key", Kind::Text}}},
    {"DataKeysBadUser", "data-store/get-keys", Creds("Alice", "bad"), kBadCredentials},
    {"DataRemove", "data-store/remove", "&key=colour", nullptr},
    {"DataRemoveMissing", "data-store/remove", "&key=nope",
     "There is no item with the key passed in."},
    {"DataSet", "data-store/set", "&key=new&data=value", nullptr},
    {"DataSetWithoutData", "data-store/set", "&key=new",
     "You must enter the \"data\" argument with the request."},
    {"DataUpdate",
     "data-store/update",
     "&key=counter&value=5&operation=add",
     nullptr,
     {{"/data", Kind::Text}}},
    {"DataUpdateUnknownOperation", "data-store/update", "&key=counter&value=5&operation=power",
     "The operation must be add, subtract, multiply, divide, append or prepend."},
    {"ScoreAddAsUser", "scores/add", std::string(kAlice) + "&score=10+pts&sort=10", nullptr},
    {"ScoreAddAsGuest", "scores/add", "&guest=Visitor&score=1&sort=1&table_id=11", nullptr},
    {"ScoreAddWithoutIdentity", "scores/add", "&score=1&sort=1",
     "You must enter either a username and user_token or a guest name."},
    {"Scores",
     "scores",
     "",
     nullptr,
     {{"/scores/0/score", Kind::Text},
      {"/scores/0/sort", Kind::Text},
      {"/scores/0/extra_data", Kind::Text},
      {"/scores/0/user", Kind::Text},
      {"/scores/0/user_id", Kind::Text},
      {"/scores/0/guest", Kind::Text},
      {"/scores/0/stored", Kind::Text},
      {"/scores/0/stored_timestamp", Kind::Number}}},
    {"ScoresOtherGamesTable", "scores", "&table_id=20",
     "The table ID you passed in does not point to a valid table."},
    {"Rank", "scores/get-rank", "&sort=600", nullptr, {{"/rank", Kind::Number}}},
    {"RankWithoutSort", "scores/get-rank", "",
     "You must enter the \"sort\" argument with the request."},
    {"Tables",
     "scores/tables",
     "",
     nullptr,
     {{"/tables/0/id", Kind::Text},
      {"/tables/0/name", Kind::Text},
      {"/tables/0/description", Kind::Text},
      {"/tables/0/primary", Kind::Text}}},
    {"TablesUnknownGame",
     "scores/tables",
     "",
     "The game ID you passed in does not point to a valid game.",
     {},
     "3"},
    {"Trophies",
     "trophies",
     kAlice,
     nullptr,
     {{"/trophies/0/id", Kind::Text},
      {"/trophies/0/title", Kind::Text},
      {"/trophies/0/description", Kind::Text},
      {"/trophies/0/difficulty", Kind::Text},
      {"/trophies/0/image_url", Kind::Text},
      {"/trophies/0/achieved", Kind::Text}}},
    {"TrophyOfOtherGame", "trophies", std::string(kAlice) + "&trophy_id=200",
     "No such trophy could be found."},
    {"TrophyAchieve", "trophies/add-achieved", std::string(kAlice) + "&trophy_id=101", nullptr},
    {"TrophyAchieveAgain", "trophies/add-achieved", std::string(kAlice) + "&trophy_id=100",
     "The user already has this trophy."},
    {"TrophyRevoke", "trophies/remove-achieved", std::string(kAlice) + "&trophy_id=100", nullptr},
    {"TrophyRevokeNotAchieved", "trophies/remove-achieved", std::string(kAlice) + "&trophy_id=101",
     "The user does not have this trophy."},
};

// Adds the parameter to the common fixture, so the TEST_P body has both Call and GetParam while
// the TEST_F tests can go on using DevServerTest without one.
class DevserverApiPath : public DevServerTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DevserverApiPath, AnswersInTheServicesForm) {
    const PathCase& test = GetParam();
    const Answer answer = Call(test.resource, test.args, test.game);
    // Fatal, because without an answer the checks below have nothing to read.
    ASSERT_TRUE(answer.Received());
    // Holds for refusals as well: on a known path the failure shows in the body, not in the HTTP
    // status.
    EXPECT_EQ(answer.status, 200);
    ASSERT_TRUE(answer.json.is_object()) << answer.body;
    if (test.refusal) {
        EXPECT_EQ(answer.Success(), "false") << answer.body;
        EXPECT_EQ(answer.Message(), test.refusal);
    } else {
        EXPECT_EQ(answer.Success(), "true") << answer.body;
        // A message belongs to refusals only, so a success that carries one fails.
        EXPECT_FALSE(answer.Response().contains("message"));
    }
    // Refused rows leave their member list empty, so this loop does nothing for them.
    for (const Member& member : test.members) {
        const nlohmann::json::json_pointer pointer(member.pointer);
        // Ends the test when the member is absent, so the lookup below runs only on a path that
        // exists.
        ASSERT_TRUE(answer.Response().contains(pointer)) << member.pointer << " in " << answer.body;
        const nlohmann::json& value = answer.Response()[pointer];
        // The match is strict: "600" passes only as Text and 600 only as Number. A null member
        // gets past the presence check above but fails here in both branches.
        if (member.kind == Kind::Text) {
            EXPECT_TRUE(value.is_string()) << member.pointer << " = " << value;
        } else {
            EXPECT_TRUE(value.is_number()) << member.pointer << " = " << value;
        }
    }
}

// The row's name becomes the end of the test's name, as in
// EveryPath/DevserverApiPath.AnswersInTheServicesForm/AuthAccepted. GoogleTest therefore needs the
// names to be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(EveryPath, DevserverApiPath, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The targets are written out in full because the slash before the question mark is what varies.
// The third one covers a path of two segments.
TEST_F(DevServerTest, PathsAreServedWithAndWithoutTheTrailingSlash) {
    for (const char* target : {"/api/game/v1_2/time/?game_id=1", "/api/game/v1_2/time?game_id=1",
                               "/api/game/v1_2/scores/get-rank?game_id=1&sort=1"}) {
        EXPECT_EQ(Client().GetSigned(target).Success(), "true") << target;
    }
}

// Four ways to miss: an unknown name, another API version, an extra segment after a valid path,
// and an address outside the API. Unlike a refused argument, these change the status to 404, yet
// the body keeps the usual form.
TEST_F(DevServerTest, UnknownPathsAreRefusedWithNotFound) {
    for (const char* target :
         {"/api/game/v1_2/nothing/?game_id=1", "/api/game/v1_1/time/?game_id=1",
          "/api/game/v1_2/time/extra/?game_id=1", "/elsewhere"}) {
        const Answer answer = Client().GetSigned(target);
        EXPECT_EQ(answer.status, 404) << target;
        EXPECT_EQ(answer.Success(), "false") << target;
        EXPECT_EQ(answer.Message(), "The API endpoint you requested does not exist.");
    }
}

TEST_F(DevServerTest, UserRecordsCarryTheSeedsProfileAndAvatarAddress) {
    const Answer answer = Call("users", "&username=dev");  // names match without regard to case
    ASSERT_EQ(answer.Success(), "true") << answer.body;
    // at() throws when the list is missing or empty, which fails the test before the fields are
    // read.
    const nlohmann::json& user = answer.Response().at("users").at(0);
    EXPECT_EQ(user["id"], "4");
    EXPECT_EQ(user["username"], "Dev");
    EXPECT_EQ(user["type"], "Developer");
    EXPECT_EQ(user["developer_name"], "Dev Studio");
    EXPECT_EQ(user["developer_website"], "https://dev.example");
    EXPECT_EQ(user["signed_up"], "2 years ago");
    const std::string avatar = user["avatar_url"];
    const std::string base = std::string("https://") + KESTROVE_AVATAR_HOST + "/user-avatar/60/4-";
    EXPECT_EQ(avatar.substr(0, base.size()), base);
    EXPECT_EQ(avatar.substr(avatar.size() - 4), ".png");
    // The prefix and ".png" could match with nothing between them; the strict comparison demands
    // at least one character there.
    EXPECT_GT(avatar.size(), base.size() + 4);

    // Bob's times are fixed in the seed. AuthenticationRecordsTheLogin uses the same 1700000000 as
    // its starting point.
    const Answer bob = Call("users", "&user_id=2");
    EXPECT_EQ(bob.Response()["users"][0]["signed_up_timestamp"], 1600000000);
    EXPECT_EQ(bob.Response()["users"][0]["last_logged_in_timestamp"], 1700000000);
}

TEST_F(DevServerTest, AuthenticationRecordsTheLogin) {
    ASSERT_EQ(Call("users/auth", kBob).Success(), "true");
    const Answer bob = Call("users", "&username=Bob");
    // The seed's login time is exactly 1700000000, so only a time written by the call above can be
    // greater.
    EXPECT_GT(bob.Response()["users"][0]["last_logged_in_timestamp"].get<std::int64_t>(),
              1700000000);
    // A predicate instead of a fixed text, since the wording depends on how much time has passed
    // since the login.
    EXPECT_PRED1(IsMomentsAgo, bob.Response()["users"][0]["last_logged_in"].get<std::string>());
}

TEST_F(DevServerTest, FriendsAreMutualAndComeFromTheSeed) {
    const Answer alice = Call("friends", kAlice);
    ASSERT_EQ(alice.Success(), "true");
    // JSON arrays compare in order, so friend 2 must come before friend 3, and the IDs must be
    // text.
    EXPECT_EQ(alice.Response()["friends"],
              nlohmann::json::parse(R"([{"friend_id":"2"},{"friend_id":"3"}])"));
    // The other direction of the same friendship: Bob is user 2 in Alice's list and sees her as
    // user 1.
    const Answer bob = Call("friends", kBob);
    EXPECT_EQ(bob.Response()["friends"], nlohmann::json::parse(R"([{"friend_id":"1"}])"));
}

TEST_F(DevServerTest, TimeTextsMatchTheTimestamp) {
    const Answer answer = Call("time", "");
    ASSERT_EQ(answer.Success(), "true");
    const nlohmann::json& time = answer.Response();
    const std::time_t stamp = time["timestamp"].get<std::int64_t>();
    std::tm utc{};
    // Converts in UTC whatever the time zone of the machine, to agree with the "UTC" expected
    // below.
    gmtime_r(&stamp, &utc);
    // tm_year counts from 1900 and tm_mon from 0, so January 2024 is held as 124 and 0. std::stoi
    // reads "07" and "7" alike, which leaves zero padding open.
    EXPECT_EQ(std::stoi(time["year"].get<std::string>()), utc.tm_year + 1900);
    EXPECT_EQ(std::stoi(time["month"].get<std::string>()), utc.tm_mon + 1);
    EXPECT_EQ(std::stoi(time["day"].get<std::string>()), utc.tm_mday);
    EXPECT_EQ(std::stoi(time["hour"].get<std::string>()), utc.tm_hour);
    EXPECT_EQ(std::stoi(time["minute"].get<std::string>()), utc.tm_min);
    EXPECT_EQ(std::stoi(time["second"].get<std::string>()), utc.tm_sec);
    EXPECT_EQ(time["timezone"], "UTC");
}

// The order of the calls is the test: each answer depends on whether the calls before it left a
// session open.
TEST_F(DevServerTest, SessionsOpenPingCheckAndClosePerUser) {
    EXPECT_EQ(Call("sessions/open", kAlice).Success(), "true");
    EXPECT_EQ(Call("sessions/check", kAlice).Success(), "true");
    EXPECT_EQ(Call("sessions/check", kBob).Message(), kNoSession);  // per user
    // Game 2 gets a client with a key of its own. Alice's session is open in game 1 at this point,
    // so the refusal shows that sessions are not shared between games.
    SignedClient otherGame(Server().Port(), "other-key", Server().BaseUrl());
    EXPECT_EQ(otherGame.Call("sessions/check", kAlice, "2").Message(), kNoSession);  // per game
    EXPECT_EQ(Call("sessions/ping", kAlice).Success(), "true");
    EXPECT_EQ(Call("sessions/ping", std::string(kAlice) + "&status=active").Success(), "true");
    EXPECT_EQ(Call("sessions/ping", std::string(kAlice) + "&status=idle").Success(), "true");
    EXPECT_EQ(Call("sessions/ping", std::string(kAlice) + "&status=away").Message(),
              "The status must be \"active\" or \"idle\".");
    // An empty status is refused like an unknown one, whereas the ping without a status argument
    // succeeded above.
    EXPECT_EQ(Call("sessions/ping", std::string(kAlice) + "&status=").Message(),
              "The status must be \"active\" or \"idle\".");
    EXPECT_EQ(Call("sessions/close", kAlice).Success(), "true");
    EXPECT_EQ(Call("sessions/check", kAlice).Message(), kNoSession);
    // Closing is not repeatable: the second close finds no session and is refused.
    EXPECT_EQ(Call("sessions/close", kAlice).Message(), kNoSession);
    // Opening twice is allowed: the new session replaces the old one.
    EXPECT_EQ(Call("sessions/open", kAlice).Success(), "true");
    EXPECT_EQ(Call("sessions/open", kAlice).Success(), "true");
}

// Moves the server's clock through its development endpoint, so expiry is tested without waiting.
TEST_F(DevServerTest, SessionsExpireWithoutPings) {
    ASSERT_EQ(Call("sessions/open", kAlice).Success(), "true");
    ASSERT_EQ(Client().Post("/_dev/clock", R"({"offset_seconds": 100})").status, 200);
    EXPECT_EQ(Call("sessions/ping", kAlice).Success(), "true");  // still open, and kept alive
    ASSERT_EQ(Client().Post("/_dev/clock", R"({"offset_seconds": 200})").status, 200);
    EXPECT_EQ(Call("sessions/check", kAlice).Success(), "true");
    // No ping has followed the one after the first clock change, so this larger step outlasts the
    // session.
    ASSERT_EQ(Client().Post("/_dev/clock", R"({"offset_seconds": 500})").status, 200);
    EXPECT_EQ(Call("sessions/check", kAlice).Message(), kNoSession);
    // A late ping is refused too: it prolongs an open session but does not bring back an expired
    // one.
    EXPECT_EQ(Call("sessions/ping", kAlice).Message(), kNoSession);
}

TEST_F(DevServerTest, TrophiesAreAchievedAndRevokedPerUser) {
    // Reduces a listing to a map from trophy ID to achieved text, so one comparison covers the
    // whole listing, and a missing or additional trophy fails it too.
    auto achieved = [&](const std::string& identity) {
        const Answer answer = Call("trophies", identity);
        std::map<std::string, std::string> states;
        for (const auto& trophy : answer.Response().at("trophies")) {
            states[trophy["id"]] = trophy["achieved"];
        }
        return states;
    };
    using States = std::map<std::string, std::string>;
    // The seed gives trophy 100 to Alice alone. Bob's "false" for the same ID shows that the state
    // is kept per user.
    EXPECT_EQ(achieved(kAlice), (States{{"100", "2 days ago"}, {"101", "false"}}));
    EXPECT_EQ(achieved(kBob), (States{{"100", "false"}, {"101", "false"}}));

    ASSERT_EQ(Call("trophies/add-achieved", std::string(kBob) + "&trophy_id=101").Success(),
              "true");
    // Compared entry by entry, because the text for 101 depends on the time since it was achieved.
    const States bobs = achieved(kBob);
    EXPECT_EQ(bobs.at("100"), "false");
    EXPECT_PRED1(IsMomentsAgo, bobs.at("101"));
    ASSERT_EQ(Call("trophies/remove-achieved", std::string(kAlice) + "&trophy_id=100").Success(),
              "true");
    EXPECT_EQ(achieved(kAlice), (States{{"100", "false"}, {"101", "false"}}));

    // Relies on the call above that gave Bob trophy 101; he held none before it.
    const Answer onlyAchieved = Call("trophies", std::string(kBob) + "&achieved=true");
    ASSERT_EQ(onlyAchieved.Response()["trophies"].size(), 1u);
    EXPECT_EQ(onlyAchieved.Response()["trophies"][0]["id"], "101");
    // Asking by ID still answers with a list, here of one entry, and finds trophy 100 although Bob
    // has not achieved it.
    const Answer one = Call("trophies", std::string(kBob) + "&trophy_id=100");
    ASSERT_EQ(one.Response()["trophies"].size(), 1u);
    EXPECT_EQ(one.Response()["trophies"][0]["title"], "Starter");
}

TEST_F(DevServerTest, ScoreTablesListThePrimaryFlag) {
    const Answer answer = Call("scores/tables", "");
    // Key order and spacing do not matter in this comparison, but the order of the tables and the
    // value types do: "1" must be text, not a number.
    EXPECT_EQ(answer.Response()["tables"], nlohmann::json::parse(R"([
        {"id": "10", "name": "Main", "description": "Primary table", "primary": "1"},
        {"id": "11", "name": "Second", "description": "Another table", "primary": "0"}])"));
}

}  // namespace
}  // namespace devserver_test
