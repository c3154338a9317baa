// Faults queued through /_dev/faults change the answers of the next requests
// under /api/ only, in the order they were queued.
#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

using nlohmann::json;

// A size of 0 means that body is compared whole. Any other size means a generated body, checked by
// its length and its two ends.
struct BodyFaultCase {
    const char* name;
    const char* fault;  // JSON
    int status;
    std::string body;  // expected exactly; "" with `size` for generated bodies
    std::size_t size = 0;
    const char* prefix = "";
    const char* suffix = "";
};

// The body with a NUL is built with its length, 8, because the NUL would otherwise end the string
// early. The generated sizes follow from the parts: 100000 + 100000 brackets make 200000, and 38
// bytes before the x run plus 3 after it make the 41 added to 50000000.
const BodyFaultCase kBodyFaults[] = {
    {"ServerErrorWithJson",
     R"({"status": 500, "body": "{\"response\":{\"success\":\"false\",\"message\":\"Boom\"}}"})",
     500, R"({"response":{"success":"false","message":"Boom"}})"},
    {"NotFoundWithoutJson", R"({"status": 404, "body": "Not here", "content_type": "text/plain"})",
     404, "Not here"},
    {"ServerErrorEmpty", R"({"status": 500, "body": ""})", 500, ""},
    {"OkWithBrokenJson", R"({"body": "{\"response\": {"})", 200, "{\"response\": {"},
    {"InvalidUtf8AndNul", R"({"body_hex": "7b2200ff22c3287d"})", 200,
     std::string("{\"\0\xff\"\xc3(}", 8)},
    {"NestedDeep", R"({"parts": [{"text": "[", "times": 100000}, {"text": "]", "times": 100000}]})",
     200, "", 200000, "[[[[", "]]]]"},
    {"FiftyMegabytes",
     R"({"parts": [{"text": "{\"response\":{\"success\":\"true\",\"data\":\""},
                   {"text": "x", "times": 50000000}, {"text": "\"}}"}]})",
     200, "", 50000000 + 41, "{\"response\":{\"success\":\"true\",\"data\":\"xxx", "xxx\"}}"},
};

class DevserverBodyFault : public DevServerTest,
                           public ::testing::WithParamInterface<BodyFaultCase> {};

TEST_P(DevserverBodyFault, ReplacesTheAnswer) {
    const BodyFaultCase& test = GetParam();
    ASSERT_EQ(QueueFault(json::parse(test.fault)).status, 200);
    // A call that writes is used on purpose: the value read back at the end shows whether the
    // service ran it.
    const Answer answer = Call("data-store/set", "&key=greeting&data=changed");
    ASSERT_TRUE(answer.Received());
    EXPECT_EQ(answer.status, test.status);
    if (test.size == 0) {
        EXPECT_EQ(answer.body, test.body);
    } else {
        // A mismatch reports two lengths here; comparing the bodies whole could print 50
        // megabytes.
        ASSERT_EQ(answer.body.size(), test.size);
        EXPECT_TRUE(answer.body.starts_with(test.prefix));
        EXPECT_TRUE(answer.body.ends_with(test.suffix));
    }
    // A replaced answer means the service never ran the request.
    EXPECT_EQ(Stored("greeting"), "hello");
}

INSTANTIATE_TEST_SUITE_P(Bodies, DevserverBodyFault, ::testing::ValuesIn(kBodyFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A fault with a status but no body lets the service run the request and changes only the status
// line. So the write takes effect here, while in the body faults above "hello" stays.
TEST_F(DevServerTest, StatusFaultKeepsTheServicesAnswer) {
    ASSERT_EQ(QueueFault({{"status", 503}}).status, 200);
    const Answer answer = Call("data-store/set", "&key=greeting&data=changed");
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.Success(), "true");
    EXPECT_EQ(Stored("greeting"), "changed");
}

TEST_F(DevServerTest, ClosedConnectionGivesNoAnswer) {
    ASSERT_EQ(QueueFault({{"close", true}}).status, 200);
    const Answer closed = Call("time", "");
    EXPECT_FALSE(closed.Received());
    EXPECT_EQ(closed.status, 0);
    EXPECT_EQ(Call("time", "").Success(), "true");

    // The log runs from oldest to newest and leaves out the developer request that queued the
    // fault, hence two entries.
    const json requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Status 0 records that no answer was sent.
    EXPECT_EQ(requests[0]["status"], 0);
    EXPECT_EQ(requests[0]["fault"], json({{"close", true}}));
    EXPECT_EQ(requests[1]["status"], 200);
    // The key is present and null for a request that met no fault.
    EXPECT_EQ(requests[1]["fault"], nullptr);
}

TEST_F(DevServerTest, TruncatedBodiesEndTheConnectionEarly) {
    // Cuts a given body after 4 of its 10 bytes, the service's own answer after 5, and a 3-byte
    // body before its first byte.
    ASSERT_EQ(QueueFault(json::parse(R"([{"body": "0123456789", "truncate_at": 4},
                                        {"truncate_at": 5},
                                        {"truncate_at": 0, "body": "abc"}])"))
                  .status,
              200);
    // One call for each of the three faults; a body cut short counts as no answer at all.
    for (int i = 0; i < 3; ++i) {
        const Answer answer = Call("time", "");
        EXPECT_FALSE(answer.Received()) << i << ": " << answer.body;
    }
    EXPECT_EQ(Call("time", "").Success(), "true");
}

TEST_F(DevServerTest, DelaysHoldTheAnswerBack) {
    ASSERT_EQ(QueueFault(json::parse(R"([{"delay_ms": 2500}, {"delay_ms": 300}])")).status, 200);
    // The answer cannot come before the delay: a client that waits one second gives up.
    Client().SetReadTimeout(std::chrono::milliseconds(1000));
    // The client leaves after 1000 of the 2500 ms, yet the fault is used up, so the next call
    // meets the 300 ms one.
    const Answer givenUp = Call("time", "");
    EXPECT_EQ(givenUp.failure, "Read");
    // Gives the second call ample time, so that a slow machine does not turn its short delay into
    // a failure.
    Client().SetReadTimeout(std::chrono::seconds(30));
    // A delayed answer is the service's own answer.
    const Answer delayed = Call("data-store/set", "&key=greeting&data=later");
    EXPECT_EQ(delayed.Success(), "true");
    EXPECT_EQ(Stored("greeting"), "later");
}

TEST_F(DevServerTest, DurationsHoldTheDelays) {
    ASSERT_EQ(
        QueueFault(json::parse(R"([{"delay_ms": 400}, {"delay_ms": 300, "close": true}])")).status,
        200);
    // These three calls meet the 400 ms delay, the 300 ms delay that ends in a close, and no
    // fault.
    EXPECT_EQ(Call("time", "").Success(), "true");
    EXPECT_FALSE(Call("time", "").Received());
    EXPECT_EQ(Call("time", "").Success(), "true");

    const json requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const json& request : requests) {
        // Stops the test before get<double>, which throws on a value that is not a number.
        ASSERT_TRUE(request["duration_ms"].is_number()) << request.dump();
        EXPECT_GE(request["duration_ms"].get<double>(), 0) << request.dump();
    }
    // Only lower bounds are checked, as a busy machine may take any time longer.
    EXPECT_GE(requests[0]["duration_ms"].get<double>(), 400);
    // The connection was closed without an answer, but its delay is still in the recorded
    // duration.
    EXPECT_GE(requests[1]["duration_ms"].get<double>(), 300);
}

// The queue as GET /_dev/faults lists it: each fault as queued and the
// requests it will still affect, in the order they apply.
json QueuedFaults(SignedClient& client) {
    const Answer answer = client.Get("/_dev/faults");
    // Not an ASSERT, which can only be used in functions that return void.
    EXPECT_EQ(answer.status, 200);
    return answer.json;
}

TEST_F(DevServerTest, QueuedFaultsAreListedUntilUsedUp) {
    const json first = {{"count", 2}, {"status", 500}, {"body", "a"}};
    const json second = {{"delay_ms", 10}};
    ASSERT_EQ(QueueFault({first, second}).status, 200);
    // The index is the number of calls made so far, and pending is the sum of what remains: 2 + 1
    // = 3, then 1 + 1 = 2, then 1, then 0.
    const struct {
        json faults;
        int pending;
    } expected[] = {
        {{{{"fault", first}, {"remaining", 2}}, {{"fault", second}, {"remaining", 1}}}, 3},
        {{{{"fault", first}, {"remaining", 1}}, {{"fault", second}, {"remaining", 1}}}, 2},
        {{{{"fault", second}, {"remaining", 1}}}, 1},
        {json::array(), 0},
    };
    for (std::size_t used = 0; used < std::size(expected); ++used) {
        json listed = QueuedFaults(Client());
        EXPECT_EQ(listed["faults"], expected[used].faults) << used;
        EXPECT_EQ(listed["pending"], expected[used].pending) << used;
        EXPECT_EQ(listed["unlisted"], 0) << used;
        // Uses up one turn of the fault at the front. In the last round the queue is already
        // empty.
        Call("time", "");
    }

    // Queued again with two requests left, to show that DELETE empties the queue without any call
    // using the fault.
    ASSERT_EQ(QueueFault(first).status, 200);
    ASSERT_EQ(Client().Send("DELETE", "/_dev/faults").status, 200);
    EXPECT_EQ(QueuedFaults(Client())["faults"], json::array());
}

TEST_F(DevServerTest, FaultListingIsBounded) {
    // More faults than a listing names: the first of them, and how many more.
    ASSERT_EQ(QueueFault(json::array_t(150, {{"status", 503}})).status, 200);
    // Of 150 faults 100 are named and 50 only counted, while pending still covers them all.
    json listed = QueuedFaults(Client());
    ASSERT_EQ(listed["faults"].size(), 100u);
    EXPECT_EQ(listed["faults"][0], json({{"fault", {{"status", 503}}}, {"remaining", 1}}));
    EXPECT_EQ(listed["unlisted"], 50);
    EXPECT_EQ(listed["pending"], 150);

    // Long bodies: as many as a megabyte holds, and always the next one.
    ASSERT_EQ(Client().Send("DELETE", "/_dev/faults").status, 200);
    // Two such bodies come to 1400000 bytes, more than the listing holds, so one is listed and two
    // are counted as unlisted.
    const json longBody = {{"body", std::string(700000, 'x')}};
    ASSERT_EQ(QueueFault({longBody, longBody, longBody}).status, 200);
    listed = QueuedFaults(Client());
    ASSERT_EQ(listed["faults"].size(), 1u);
    EXPECT_EQ(listed["faults"][0]["fault"], longBody);
    EXPECT_EQ(listed["unlisted"], 2);
    EXPECT_LT(Client().Get("/_dev/faults").body.size(), 1000000u);
}

TEST_F(DevServerTest, FaultsApplyInOrderForTheirCount) {
    ASSERT_EQ(QueueFault(json::parse(R"([{"count": 2, "status": 500, "body": "a"},
                                        {"status": 404, "body": "b"}])"))
                  .status,
              200);
    // The first fault counts for two requests and the second, without a count, for one.
    EXPECT_EQ(Client().Get("/_dev/faults").json["pending"], 3);
    // Developer requests do not take faults.
    EXPECT_EQ(Requests().size(), 0u);
    EXPECT_EQ(Call("time", "").body, "a");
    EXPECT_EQ(Call("time", "").body, "a");
    const Answer third = Call("time", "");
    EXPECT_EQ(third.status, 404);
    EXPECT_EQ(third.body, "b");
    EXPECT_EQ(Call("time", "").Success(), "true");
    EXPECT_EQ(Client().Get("/_dev/faults").json["pending"], 0);
}

TEST_F(DevServerTest, QueuedFaultsCanBeDropped) {
    // If even one of the five were left after the DELETE, the next call would get no answer.
    ASSERT_EQ(QueueFault({{"count", 5}, {"close", true}}).status, 200);
    ASSERT_EQ(Client().Send("DELETE", "/_dev/faults").status, 200);
    EXPECT_EQ(Call("time", "").Success(), "true");
}

TEST_F(DevServerTest, FaultsAreCheckedWhenQueued) {
    // Among these, "0" has an odd number of hex digits, the part without a text has nothing to
    // repeat, and 2000000000 times one byte exceeds the limit of 2^30 = 1073741824 bytes for a
    // body.
    for (const char* bad :
         {R"({"count": 0})", R"({"bogus": 1})", R"({"body": "a", "body_hex": "00"})",
          R"({"body_hex": "0"})", R"({"body_hex": "zz"})", R"({"status": 99})",
          R"({"delay_ms": -1})", R"({"parts": [{"times": 2}]})",
          R"({"parts": [{"text": "x", "times": 2000000000}]})", R"({"close": 1})", "[1]", "{"}) {
        // Posts the raw text, since QueueFault takes parsed JSON and the last entry, "{", does not
        // parse.
        const Answer answer = Client().Post("/_dev/faults", bad);
        EXPECT_EQ(answer.status, 400) << bad;
        EXPECT_TRUE(answer.json.contains("error")) << bad;
    }
    // Shows that a refused body leaves nothing in the queue.
    EXPECT_EQ(Client().Get("/_dev/faults").json["pending"], 0);
}

}  // namespace
}  // namespace devserver_test
