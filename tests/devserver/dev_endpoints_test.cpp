// The developer endpoints: the request log, reset and the clock.
#include <thread>
#include <vector>

#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

using nlohmann::json;

// The log is checked by position, so the four requests below must stay in this order. Reading it
// through /_dev/requests adds no entry, or "last" would exceed 4 further down.
TEST_F(DevServerTest, RequestLogKeepsTargetsAsTheyArrived) {
    // The plus sign and %2B are spellings that decoding and re-encoding could change, so an equal
    // target proves that the log holds the raw text.
    const std::string signedTarget =
        Client().Sign("/api/game/v1_2/data-store/set/?game_id=1&key=a+b&data=x%2By");
    ASSERT_EQ(Client().Get(signedTarget).Success(), "true");
    ASSERT_EQ(Client().Get("/api/game/v1_2/time/?game_id=1&signature=0").Success(), "false");
    ASSERT_EQ(Client().Get("/api/game/v1_2/time/?game_id=7").Success(), "false");
    ASSERT_EQ(Client().Get("/nowhere").status, 404);

    const json requests = Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0]["method"], "GET");
    EXPECT_EQ(requests[0]["target"], signedTarget);
    EXPECT_EQ(requests[0]["signature"], "valid");
    EXPECT_EQ(requests[0]["status"], 200);
    EXPECT_EQ(requests[0]["success"], "true");
    EXPECT_EQ(requests[1]["signature"], "invalid");
    EXPECT_EQ(requests[1]["success"], "false");
    EXPECT_EQ(requests[2]["signature"], "unchecked");  // no such game, so no key to check with
    EXPECT_EQ(requests[3]["target"], "/nowhere");
    EXPECT_EQ(requests[3]["status"], 404);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i]["number"], i + 1);
    }

    // The bound is exclusive: since=3 leaves out entry 3 and returns only entry 4.
    const Answer since = Client().Get("/_dev/requests?since=3");
    ASSERT_EQ(since.json["requests"].size(), 1u);
    EXPECT_EQ(since.json["requests"][0]["number"], 4);
    EXPECT_EQ(since.json["last"], 4);
    EXPECT_EQ(Client().Get("/_dev/requests?since=x").status, 400);
}

// The numbers of the entries a listing holds, oldest first.
std::vector<int> Numbers(const json& listing) {
    std::vector<int> numbers;
    // The listing is const, so operator[] cannot add a missing key: "requests" must be present,
    // and an error answer must not be passed in.
    for (const json& request : listing["requests"]) {
        numbers.push_back(request["number"]);
    }
    return numbers;
}

TEST_F(DevServerTest, RequestLogPagesBackToOlderEntries) {
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(Client().Get("/nowhere").status, 404);
    }
    // Both bounds are exclusive, and a limit keeps the newest matches while the order stays oldest
    // first: before=4 matches 1, 2 and 3, and limit=2 leaves 2 and 3. A bound below every entry is
    // valid and gives an empty page.
    const struct {
        const char* query;
        std::vector<int> numbers;
    } cases[] = {
        {"?before=4", {1, 2, 3}},   {"?before=4&limit=2", {2, 3}},
        {"?before=6&limit=1", {5}}, {"?before=99", {1, 2, 3, 4, 5}},
        {"?before=1", {}},          {"?before=0", {}},
        {"?since=3", {4, 5}},  // the listing forwards keeps its shape, and says where the log
                               // begins
    };
    for (const auto& test : cases) {
        const Answer answer = Client().Get(std::string("/_dev/requests") + test.query);
        ASSERT_EQ(answer.status, 200) << test.query;
        EXPECT_EQ(Numbers(answer.json), test.numbers) << test.query;
        // These two describe the whole log, not the page, so they stay 5 and 1 even when the page
        // is empty.
        EXPECT_EQ(answer.json["last"], 5) << test.query;
        EXPECT_EQ(answer.json["first"], 1) << test.query;
    }
    // A bound that is no number or is negative, both directions at once, and a zero limit are
    // errors, unlike the empty pages above.
    for (const char* bad : {"?before=x", "?before=-1", "?since=1&before=3", "?before=3&limit=0"}) {
        const Answer answer = Client().Get(std::string("/_dev/requests") + bad);
        EXPECT_EQ(answer.status, 400) << bad;
        EXPECT_NE(answer.body.find("GET /_dev/requests"), std::string::npos) << answer.body;
    }

    // A page holds at most a thousand entries, the newest of those asked for.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(Client().Get("/nowhere").status, 404);
    }
    // The log now runs to 1005. Before 1004 there are 1003 entries, and the newest thousand of
    // them are 4 to 1003.
    const json page = Client().Get("/_dev/requests?before=1004").json;
    ASSERT_EQ(page["requests"].size(), 1000u);
    EXPECT_EQ(page["requests"].front()["number"], 4);
    EXPECT_EQ(page["requests"].back()["number"], 1003);

    // Once cleared, the log begins with the next number, or nowhere.
    ASSERT_EQ(Client().Post("/_dev/requests/clear", "").status, 200);
    EXPECT_EQ(Client().Get("/_dev/requests?before=99").json["first"], nullptr);
    // Numbering goes on across a clear: 5 + 1000 requests came before, so this one is 1006. The
    // clearing itself takes no number.
    ASSERT_EQ(Client().Get("/nowhere").status, 404);
    const json afterClear = Client().Get("/_dev/requests?before=9999").json;
    EXPECT_EQ(Numbers(afterClear), std::vector<int>{1006});
    EXPECT_EQ(afterClear["first"], 1006);
}

TEST_F(DevServerTest, ResetRestoresTheSeedAndForgetsEverythingElse) {
    ASSERT_EQ(Call("data-store/set", "&key=greeting&data=changed").Success(), "true");
    ASSERT_EQ(Call("data-store/remove", "&key=counter").Success(), "true");
    ASSERT_EQ(Call("sessions/open", kAlice).Success(), "true");
    // Queued after the game calls above, so that none of them can meet the closed connection.
    ASSERT_EQ(QueueFault({{"close", true}}).status, 200);
    ASSERT_EQ(Client().Post("/_dev/clock", R"({"offset_seconds": 86400})").status, 200);

    const Answer reset = Client().Post("/_dev/reset", "");
    ASSERT_EQ(reset.status, 200);
    // The log and the pending faults are read before the game calls below, since such calls are
    // logged and could use up a fault that the reset had left.
    EXPECT_EQ(Requests().size(), 0u);
    EXPECT_EQ(Client().Get("/_dev/faults").json["pending"], 0);
    EXPECT_EQ(Client().Get("/_dev/clock").json["offset_seconds"], 0);
    EXPECT_EQ(Stored("greeting"), "hello");
    EXPECT_EQ(Stored("counter"), "10");
    EXPECT_EQ(Call("sessions/check", kAlice).Message(), "There is no open session for the user.");
    // The limit is far above the expected five, so leftover scores would show instead of being cut
    // off.
    EXPECT_EQ(Call("scores", "&limit=100").Response()["scores"].size(), 5u);
}

TEST_F(DevServerTest, ClearingTheRequestLogKeepsTheStore) {
    ASSERT_EQ(Call("data-store/set", "&key=greeting&data=kept").Success(), "true");
    ASSERT_EQ(Requests().size(), 1u);
    const std::uint64_t clearedBefore = Client().Get("/_dev/requests").json["cleared_at"];

    const Answer cleared = Client().Post("/_dev/requests/clear", "");
    ASSERT_EQ(cleared.status, 200);
    EXPECT_EQ(Requests().size(), 0u);
    // The mark must strictly grow, so a clearing can be told from the state before it even when
    // the log is empty both times.
    EXPECT_GT(Client().Get("/_dev/requests").json["cleared_at"].get<std::uint64_t>(),
              clearedBefore);
    EXPECT_EQ(Stored("greeting"), "kept");
}

TEST_F(DevServerTest, ClockOffsetMovesTheServicesTime) {
    const std::int64_t before = Call("time", "").Response()["timestamp"];
    const Answer set = Client().Post("/_dev/clock", R"({"offset_seconds": 259200})");
    ASSERT_EQ(set.status, 200);
    EXPECT_EQ(set.json["offset_seconds"], 259200);
    const std::int64_t after = Call("time", "").Response()["timestamp"];
    // At least, not exactly: 259200 is 3 * 86400 seconds, and real time also passes between the
    // two calls.
    EXPECT_GE(after - before, 259200);

    // Stored times are now three days older.
    const Answer trophies = Call("trophies", std::string(kAlice) + "&trophy_id=100");
    EXPECT_EQ(trophies.Response()["trophies"][0]["achieved"], "5 days ago");
    EXPECT_EQ(Client().Post("/_dev/clock", R"({"offset_seconds": "soon"})").status, 400);
}

TEST_F(DevServerTest, ManyClientsAtOnceAreAllAnswered) {
    constexpr int kThreads = 16;
    constexpr int kEach = 10;
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, so each thread can write its own element
    // without a lock.
    std::vector<int> accepted(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&, t] {
            SignedClient client(Server().Port(), "test-key", Server().BaseUrl());
            for (int i = 0; i < kEach; ++i) {
                const Answer answer = client.Call(
                    "scores/add", "&guest=T" + std::to_string(t) +
                                      "&score=s&sort=" + std::to_string(-1 - i) + "&table_id=11");
                // Failures are only counted here, as 0 or 1 per call, and compared on the main
                // thread once all have joined.
                accepted[t] += answer.Success() == "true";
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(accepted[t], kEach) << "thread " << t;
    }
    EXPECT_EQ(Call("scores", "&guest=T3&table_id=11").Response()["scores"].size(),
              static_cast<std::size_t>(kEach));
    // Table 11 held one score; every added one is below it.
    EXPECT_EQ(Call("scores/get-rank", "&sort=-1000&table_id=11").Response()["rank"],
              1 + 1 + kThreads * kEach);
    // 160 additions plus the two calls just above, so no entry was lost when threads logged at
    // once.
    EXPECT_EQ(Requests().size(), static_cast<std::size_t>(kThreads * kEach + 2));
}

}  // namespace
}  // namespace devserver_test
