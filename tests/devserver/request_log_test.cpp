// What /_dev/requests tells about each request: when it came, its decoded
// arguments with the token masked, the service's answer and message, and for
// an invalid signature what the server signed and why it most likely failed.
#include <algorithm>
#include <chrono>

#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

using nlohmann::json;

// Wall-clock milliseconds since the Unix epoch. The test compares this with the "time" of a log
// entry, so both must use the same unit and the same machine's clock.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST_F(DevServerTest, RequestLogShowsArgumentsAnswerAndMessage) {
    // The two clock readings enclose both calls, so the entry's time must lie between them,
    // however slow the run is.
    const std::int64_t before = NowMs();
    // The plus sign in "9+pts" stands for a space in a query, so the log must list the decoded "9
    // pts" and not the text as it was sent.
    ASSERT_EQ(Call("scores/add", std::string(kAlice) + "&score=9+pts&sort=9").Success(), "true");
    ASSERT_EQ(Call("sessions/check", kBob).Success(), "false");
    const std::int64_t after = NowMs();

    const json requests = Requests();
    // This must stop the test on a wrong size: indexing a const JSON array past its end is
    // undefined behaviour, not a failed check.
    ASSERT_EQ(requests.size(), 2u);
    const json& added = requests[0];
    EXPECT_GE(added["time"].get<std::int64_t>(), before);
    EXPECT_LE(added["time"].get<std::int64_t>(), after);
    EXPECT_EQ(added["path"], "/api/game/v1_2/scores/add/");
    EXPECT_EQ(added["player"], "Alice");
    EXPECT_EQ(added["arguments"]["username"], "Alice");
    EXPECT_EQ(added["arguments"]["score"], "9 pts");
    // The argument keeps its name and only its value is masked, so a reader can still see that a
    // token was sent.
    EXPECT_EQ(added["arguments"]["user_token"], "****");
    EXPECT_EQ(added["host"], "127.0.0.1:" + std::to_string(Server().Port()));
    EXPECT_EQ(added["success"], "true");
    EXPECT_EQ(added["message"], "");
    EXPECT_EQ(added["answer"], R"({"response":{"success":"true"}})");
    // The two agree because this answer is short enough to be listed whole. An entry that is cut
    // to its budget lists less than was sent.
    EXPECT_EQ(added["answer_size"], added["answer"].get<std::string>().size());
    // The member is there but null when the signature was valid; only a failed signature has
    // something to explain.
    EXPECT_EQ(added["signature_hint"], nullptr);

    const json& refused = requests[1];
    EXPECT_EQ(refused["player"], "Bob");
    EXPECT_EQ(refused["success"], "false");
    EXPECT_EQ(refused["message"], "There is no open session for the user.");
    EXPECT_NE(refused["answer"].get<std::string>().find("There is no open session"),
              std::string::npos);

    ASSERT_EQ(Call("scores/add", "&guest=Gary&score=1&sort=1").Success(), "true");
    // The log is fetched again because `requests` was read before this call and holds just the
    // first two entries. A guest has no account, so the name is marked as a guest's.
    EXPECT_EQ(Requests()[2]["player"], "Gary (guest)");
}

TEST_F(DevServerTest, RequestLogCanBeReadInPieces) {
    // One huge request first: the pieces after it must not carry it again.
    const std::string huge(500000, 'x');
    ASSERT_EQ(Call("data-store/set", "&key=big&data=" + huge).Success(), "true");
    // These are entries 2 to 5, as the huge request took number 1.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Call("time", "").Success(), "true");
    }
    // "since" leaves out entries up to and including that number, and "limit" then keeps the
    // newest of the rest. With since=1 and limit=2, entries 2 to 5 qualify and 4 and 5 are listed,
    // not 2 and 3.
    const struct {
        const char* query;
        std::vector<int> numbers;
    } cases[] = {
        {"?limit=2", {4, 5}}, {"?since=1&limit=2", {4, 5}},
        {"?since=3", {4, 5}}, {"?since=1&limit=10", {2, 3, 4, 5}},
        {"?since=5", {}},     {"?limit=100000", {1, 2, 3, 4, 5}},
    };
    for (const auto& test : cases) {
        const Answer answer = Client().Get(std::string("/_dev/requests") + test.query);
        ASSERT_EQ(answer.status, 200) << test.query;
        std::vector<int> numbers;
        for (const json& request : answer.json["requests"]) {
            numbers.push_back(request["number"]);
        }
        EXPECT_EQ(numbers, test.numbers) << test.query;
        // "last" is the newest number in the log, not in the piece. It is 5 even for since=5,
        // where nothing is listed.
        EXPECT_EQ(answer.json["last"], 5) << test.query;
        // Pieces that start after entry 1 must stay small. The empty case is tested first because
        // front() on an empty vector is undefined.
        if (test.numbers.empty() || test.numbers.front() > 1) {
            EXPECT_LT(answer.body.size(), 10000u) << test.query;
        }
    }
    // The limit's accepted range ends at 100000, which the cases above use; 100001 is the first
    // value refused. Bad values get a 400 that names the endpoint and are not silently clamped.
    for (const char* bad : {"?limit=0", "?limit=-1", "?limit=x", "?since=-1", "?limit=100001"}) {
        const Answer answer = Client().Get(std::string("/_dev/requests") + bad);
        EXPECT_EQ(answer.status, 400) << bad;
        EXPECT_NE(answer.body.find("GET /_dev/requests"), std::string::npos) << answer.body;
    }
}

// One mistake a client can make when signing, with the parts of the explanation it must lead to.
// Rows vary the Host header, the signed base URL, the key and the digest independently, so that
// causes can be combined.
struct HintCase {
    const char* name;
    // The client: the host it puts in the Host header (empty: the server's
    // own), the base URL it signs with ("": the server's, "/": the server's
    // with a slash, else "http://" + this + ":" + the port) and its key.
    std::string host;
    std::string signedBase;
    const char* key;
    // Not appended to anything: "upper" and "short" select a change to the finished digest, and
    // other values leave it as it is.
    std::string signatureSuffix;  // what the digest is changed into ("" keeps it)
    // Each of these must occur somewhere in the hint; their order and the text between them are
    // left open.
    std::vector<std::string> hinted;
};

// Named by its case in the test runner's lines, not by its bytes.
void PrintTo(const HintCase& test, std::ostream* out) {
    *out << test.name;
}

class DevserverSignatureHint : public DevServerTest,
                               public ::testing::WithParamInterface<HintCase> {};

// Plays the client by hand: it builds the base URL, signs the target with the row's key, spoils
// the digest if asked and sends the result. The request must be refused, and the log entry must
// explain why without giving the key away.
TEST_P(DevserverSignatureHint, SaysWhyTheSignatureFailed) {
    const HintCase& test = GetParam();
    const std::string port = std::to_string(Server().Port());
    const std::string host = test.host.empty() ? "127.0.0.1:" + port : test.host + ":" + port;
    const std::string base = test.signedBase.empty()  ? Server().BaseUrl()
                             : test.signedBase == "/" ? Server().BaseUrl() + "/"
                                                      : "http://" + test.signedBase + ":" + port;
    const std::string target = std::string("/api/game/v1_2/users/auth/?game_id=1") + kAlice;
    // The digest covers the base, the target and the key, in that order and with nothing between
    // them. The signature argument is appended only later, so it is not part of the signed text.
    std::string digest = Md5Hex(base + target + test.key);
    if (test.signatureSuffix == "upper") {
        for (char& c : digest) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    } else if (test.signatureSuffix == "short") {
        // A digest has 32 characters; cutting it to 20 gives the count that the "TooShort" row
        // expects in the hint.
        digest.resize(20);
    }
    const Answer answer = Client().Get(target + "&signature=" + digest, {{"Host", host}});
    ASSERT_TRUE(answer.Received());
    ASSERT_NE(answer.body.find("The signature you entered for the request is invalid."),
              std::string::npos);

    // Kept as a copy of the newest entry, so that `hint` below can refer into it for the rest of
    // the test.
    const json entry = Requests().back();
    EXPECT_EQ(entry["signature"], "invalid");
    EXPECT_EQ(entry["host"], host);
    const json& hint = entry["signature_hint"];
    EXPECT_EQ(hint["base_url"], Server().BaseUrl());
    EXPECT_EQ(hint["request_host"], host);
    // This is the text the server signed, with its own base URL even where the client used
    // another. The token is masked and the key is replaced by a description of whose key it is.
    EXPECT_EQ(hint["signed_text"], Server().BaseUrl() +
                                       "/api/game/v1_2/users/auth/?game_id=1&username=Alice"
                                       "&user_token=****[private key of game 1]");
    const std::string text = hint["hint"];
    for (const std::string& part : test.hinted) {
        EXPECT_NE(text.find(part), std::string::npos) << text;
    }
    // Searches the whole entry and not just the hint, since the game's real key must not reach the
    // log through any field.
    EXPECT_EQ(entry.dump().find("test-key"), std::string::npos);
}

// The two localhost rows differ in the key alone. With the right key, the server can tell that the
// base URL is the whole mistake; with a wrong one, signing for the requested host does not match
// either, so the hint has to name the address and the mismatch.
const HintCase kHints[] = {
    {"OtherKey", "", "", "wrong-key", "", {"private key most likely differs", "game 1"}},
    {"LocalhostAgainstLoopback",
     "localhost",
     "localhost",
     "test-key",
     "",
     {"signs with http://localhost:", "--base-url http://localhost:", "localhost and 127.0.0.1"}},
    {"OtherAddressAndKey",
     "localhost",
     "localhost",
     "wrong-key",
     "",
     {"was sent to localhost:", "KESTROVE_LOCAL_URL", "does not match"}},
    {"SlashAfterTheBaseUrl", "", "/", "test-key", "", {"slash after the base"}},
    {"Capitals", "", "", "test-key", "upper", {"capitals"}},
    {"TooShort", "", "", "test-key", "short", {"32 lowercase hexadecimal", "20 characters"}},
};

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Mistakes, DevserverSignatureHint, ::testing::ValuesIn(kHints),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevServerTest, StoreShowsWhatTheGameStored) {
    ASSERT_EQ(Call("sessions/open", kAlice).Success(), "true");
    ASSERT_EQ(Call("scores/add", std::string(kAlice) + "&score=top&sort=5000").Success(), "true");
    ASSERT_EQ(Call("trophies/add-achieved", std::string(kAlice) + "&trophy_id=101").Success(),
              "true");
    ASSERT_EQ(Call("data-store/set", std::string(kAlice) + "&key=level&data=7").Success(), "true");

    Answer store = Client().Get("/_dev/store");
    ASSERT_EQ(store.status, 200);
    // `view`, and `main` and `expert` below, refer into `store`. Assigning a new answer to `store`
    // further down replaces what they point at, so they must not be read after that.
    const json& view = store.json;
    EXPECT_EQ(view["games"].size(), 2u);
    EXPECT_EQ(view["users"][0]["username"], "Alice");
    EXPECT_EQ(view["users"][0]["token"], "alice-token");
    ASSERT_EQ(view["sessions"].size(), 1u);
    EXPECT_EQ(view["sessions"][0]["user_id"], 1);
    // A new session has 120 seconds left at most. The lower bound allows a slow run almost 20
    // seconds between opening it and this listing.
    EXPECT_GT(view["sessions"][0]["expires_in"], 100);
    EXPECT_LE(view["sessions"][0]["expires_in"], 120);
    const json& main = view["tables"][0];
    EXPECT_EQ(main["name"], "Main");
    // Five scores come from the seed and one from the call above, whose 5000 beats the seeded best
    // of 700 and so comes first.
    EXPECT_EQ(main["score_count"], 6);
    EXPECT_EQ(main["scores"][0]["score"], "top");
    EXPECT_EQ(main["scores"][0]["user_id"], 1);
    const json& expert = view["trophies"][1];
    EXPECT_EQ(expert["title"], "Expert");
    ASSERT_EQ(expert["holders"].size(), 1u);
    EXPECT_EQ(expert["holders"][0]["user_id"], 1);
    // The whole object is compared, so an extra or missing member fails too. The value stays the
    // text "7", one byte long, and the search leaves its position open.
    const json level = {
        {"game_id", 1}, {"user_id", 1}, {"key", "level"}, {"value", "7"}, {"value_size", 1}};
    EXPECT_NE(std::find(view["data"].begin(), view["data"].end(), level), view["data"].end());
    EXPECT_EQ(view["friends"].size(), 2u);

    // Past its lifetime the session shows as expired.
    ASSERT_EQ(Client().Post("/_dev/clock", R"({"offset_seconds": 200})").status, 200);
    // The clock now runs 200 seconds ahead of a 120 second lifetime, so roughly -80 is left. The
    // session is still listed.
    store = Client().Get("/_dev/store");
    EXPECT_LT(store.json["sessions"][0]["expires_in"], 0);
}

// Changes the store in ways an export could lose, exports it, starts the server from that export
// and expects the same contents and the same export again.
TEST_F(DevServerTest, ExportedSeedLoadsIntoTheSameStore) {
    // Ties with Bob's seeded 700, so the export has to keep the order of equal scores as well as
    // their values.
    ASSERT_EQ(Call("scores/add", std::string(kAlice) + "&score=tie&sort=700").Success(), "true");
    ASSERT_EQ(
        Call("scores/add", "&guest=Zed&score=guest&sort=1&table_id=11&extra_data=x").Success(),
        "true");
    ASSERT_EQ(Call("trophies/add-achieved", std::string(kBob) + "&trophy_id=101").Success(),
              "true");
    // The key holds a two-byte UTF-8 character and the value a line feed, which the exported JSON
    // must carry unchanged.
    ASSERT_EQ(Call("data-store/set", std::string(kBob) + "&key=k%C3%A9y&data=v%0Aw").Success(),
              "true");
    // Success shows that the key was there before, so the new store must come up without it.
    ASSERT_EQ(Call("data-store/remove", "&key=colour").Success(), "true");
    ASSERT_EQ(Call("users/auth", kBob).Success(), "true");

    const Answer exported = Client().Get("/_dev/seed");
    ASSERT_EQ(exported.status, 200);
    const Answer download = Client().Get("/_dev/seed?download");
    EXPECT_EQ(download.body, exported.body);
    const Answer view = Client().Get("/_dev/store");

    test_support::ScratchDirectory files;
    const std::string seed = files.Write("exported.json", exported.body);
    Start({"--memory", "--seed", seed});
    // Exporting the reloaded store must give the same bytes, so the order and form of the export
    // are stable too.
    EXPECT_EQ(Client().Get("/_dev/seed").body, exported.body);
    json again = Client().Get("/_dev/store").json;
    json before = view.json;
    // The two listings were made at different moments, so "now" is dropped before they are
    // compared.
    again.erase("now");
    before.erase("now");
    EXPECT_EQ(again, before);
    EXPECT_EQ(Stored("k\xC3\xA9y", kBob), "v\nw");
    // The earlier 700 stays first and the tie second, which shows that the order of equal scores
    // survived the reload.
    EXPECT_EQ(Call("scores", "&limit=3").Response()["scores"][1]["score"], "tie");
}

}  // namespace
}  // namespace devserver_test
