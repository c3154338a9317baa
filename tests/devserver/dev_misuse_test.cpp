// The developer endpoints refuse what they cannot use with a message that
// names the endpoint and what it expects, and nothing sent to them (a wrong
// method, a missing or deeply nested body, a clock beyond the service's years)
// stops the server.
#include <limits>

#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

using nlohmann::json;

// One row of the table below. The name ends up in the test's full name, so it must be unique there
// and hold only letters, digits or underscores.
struct MisuseCase {
    const char* name;
    const char* method;
    const char* path;
    const char* body;
    int status;
    std::vector<std::string> mentioned;  // texts the error message must hold
};

// A 405 row expects the path and the methods that path does accept; a 400 row sends an empty body
// or JSON cut off after its first bracket; the 404 row expects a real endpoint to be offered in
// place of the unknown one.
const MisuseCase kMisuses[] = {
    {"GetReset", "GET", "/_dev/reset", "", 405, {"/_dev/reset", "POST"}},
    {"PutClock", "PUT", "/_dev/clock", "{}", 405, {"/_dev/clock", "GET", "POST"}},
    {"DeleteRequests", "DELETE", "/_dev/requests", "", 405, {"/_dev/requests", "GET"}},
    {"PostRequests", "POST", "/_dev/requests", "{}", 405, {"/_dev/requests", "GET"}},
    {"PatchFaults", "PATCH", "/_dev/faults", "{}", 405, {"/_dev/faults", "POST", "DELETE"}},
    {"PostStore", "POST", "/_dev/store", "{}", 405, {"/_dev/store", "GET"}},
    {"EmptyFaults", "POST", "/_dev/faults", "", 400, {"POST /_dev/faults", "JSON"}},
    {"EmptyClock", "POST", "/_dev/clock", "", 400, {"POST /_dev/clock", "offset_seconds"}},
    {"BrokenFaults", "POST", "/_dev/faults", "{", 400, {"POST /_dev/faults", "JSON"}},
    {"BrokenClock", "POST", "/_dev/clock", "[", 400, {"POST /_dev/clock", "offset_seconds"}},
    {"UnknownEndpoint", "GET", "/_dev/nothing", "", 404, {"/_dev/nothing", "/_dev/requests"}},
};

// Named by its case in the test runner's lines, not by its bytes.
void PrintTo(const MisuseCase& misuse, std::ostream* out) {
    *out << misuse.name;
}

// DevServerTest gives each row a fresh server, so what one misuse leaves behind cannot reach the
// next.
class DevserverMisuse : public DevServerTest, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(DevserverMisuse, IsAnsweredWithWhatTheEndpointExpects) {
    const MisuseCase& misuse = GetParam();
    const Answer answer = Client().Send(misuse.method, misuse.path, misuse.body);
    ASSERT_TRUE(answer.Received());
    EXPECT_EQ(answer.status, misuse.status) << answer.body;
    // Must stop the test here: answer is const, and operator[] on a const json is undefined for a
    // missing key.
    ASSERT_TRUE(answer.json.is_object() && answer.json.contains("error")) << answer.body;
    const std::string error = answer.json["error"].get<std::string>();
    for (const std::string& text : misuse.mentioned) {
        EXPECT_NE(error.find(text), std::string::npos) << error;
    }
    // Nothing was changed, and the service still answers.
    EXPECT_EQ(Client().Get("/_dev/faults").json["pending"], 0);
    EXPECT_EQ(Call("time", "").Success(), "true");
}

// Each row runs as its own test, for example
// Endpoints/DevserverMisuse.IsAnsweredWithWhatTheEndpointExpects/GetReset.
INSTANTIATE_TEST_SUITE_P(Endpoints, DevserverMisuse, ::testing::ValuesIn(kMisuses),
                         [](const auto& info) { return std::string(info.param.name); });

// A POST without any body at all (no Content-Length), as
// `curl -X POST -H "Content-Type: application/json"` sends it.
std::string PostWithoutBody(const char* path) {
    // With neither Content-Length nor Transfer-Encoding, HTTP/1.1 takes the request to end at the
    // blank line. Connection: close asks the server to hang up once it has answered.
    return std::string("POST ") + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "Connection: close\r\n\r\n";
}

TEST_F(DevServerTest, PostsWithoutABodyAreUnderstood) {
    // Moves the value away from the seed's "hello", so that the check after the reset can tell a
    // real reset from a mere 200.
    ASSERT_EQ(Call("data-store/set", "&key=greeting&data=changed").Success(), "true");
    const std::string reset = Client().Exchange(PostWithoutBody("/_dev/reset"));
    EXPECT_TRUE(reset.starts_with("HTTP/1.1 200")) << reset;
    EXPECT_NE(reset.find(R"("reset":true)"), std::string::npos) << reset;
    EXPECT_EQ(Stored("greeting"), "hello");

    // Unlike a reset, queueing faults needs a body, so the same kind of request is refused here.
    const std::string faults = Client().Exchange(PostWithoutBody("/_dev/faults"));
    EXPECT_TRUE(faults.starts_with("HTTP/1.1 400")) << faults;
    EXPECT_NE(faults.find("POST /_dev/faults"), std::string::npos) << faults;
    EXPECT_EQ(Call("time", "").Success(), "true");
}

TEST_F(DevServerTest, DeeplyNestedBodiesAreRefused) {
    // The brackets balance, 100000 each way, so the JSON is well formed and only its depth can be
    // the reason for a refusal.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The depth sits under a fault's keys, in place of the whole fault list, and under the clock's
    // only key.
    const std::pair<const char*, std::string> bodies[] = {
        {"/_dev/faults", R"({"parts": )" + deep + "}"},
        {"/_dev/faults", R"({"body": )" + deep + "}"},
        {"/_dev/faults", R"({"count": 1, "status": )" + deep + "}"},
        {"/_dev/faults", deep},
        {"/_dev/clock", R"({"offset_seconds": )" + deep + "}"},
    };
    for (const auto& [path, body] : bodies) {
        const Answer answer = Client().Post(path, body);
        // Only the first 30 bytes are printed, as a whole body is over 200000 bytes long.
        ASSERT_TRUE(answer.Received()) << path << " " << body.substr(0, 30);
        EXPECT_EQ(answer.status, 400) << path << " " << body.substr(0, 30);
        // Tells a refusal for depth from a 400 given for another reason.
        EXPECT_NE(answer.body.find("nest"), std::string::npos) << answer.body;
    }
    EXPECT_EQ(Client().Get("/_dev/faults").json["pending"], 0);
    EXPECT_EQ(Call("time", "").Success(), "true");
    // The one request is the time call just above: the refused posts to developer endpoints are
    // not listed.
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(DevServerTest, ClockOffsetsBeyondTheServicesYearsAreRefused) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const std::int64_t now = Call("time", "").Response()["timestamp"];
    // Added to now, the two offsets near kMax overflow 64 bits and the two near kMin land far
    // before 1970. The last two miss by little: one lands 100000 seconds before 1970, a margin
    // that the passing time cannot use up, the other on the first second of year 10000.
    for (const std::int64_t offset :
         {kMax, kMax - 1000, kMin, kMin + 1000, -now - 100000, std::int64_t{253402300800} - now}) {
        const Answer answer = Client().Post("/_dev/clock", json{{"offset_seconds", offset}}.dump());
        EXPECT_EQ(answer.status, 400) << offset;
        EXPECT_NE(answer.body.find("offset_seconds"), std::string::npos) << answer.body;
    }
    // None of the refused offsets may have been applied, not even in part.
    EXPECT_EQ(Client().Get("/_dev/clock").json["offset_seconds"], 0);
    const Answer time = Call("time", "");
    EXPECT_GE(time.Response()["timestamp"].get<std::int64_t>(), now);

    // The furthest the clock may go: the first second of 1970, the last of 9999.
    const Answer earliest = Client().Post("/_dev/clock", json{{"offset_seconds", -now}}.dump());
    EXPECT_EQ(earliest.status, 200) << earliest.body;
    EXPECT_EQ(Call("time", "").Response()["year"], "1970");
    // The hour taken off keeps the clock inside 9999 while it ticks on during the next calls. An
    // offset replaces the one before it: added to the earlier -now, this one would land decades
    // short of 9999.
    const Answer latest = Client().Post(
        "/_dev/clock", json{{"offset_seconds", std::int64_t{253402300799} - now - 3600}}.dump());
    EXPECT_EQ(latest.status, 200) << latest.body;
    EXPECT_EQ(Call("time", "").Response()["year"], "9999");
    // The clock still stands in 9999, so a user's call has to work there too, not just the time
    // call.
    EXPECT_EQ(Call("trophies", std::string(kAlice) + "&trophy_id=100").Success(), "true");
}

}  // namespace
}  // namespace devserver_test
