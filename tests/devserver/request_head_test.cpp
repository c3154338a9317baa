// Request heads that the service refuses before the HTTP library parses them:
// too many or too large header fields (431), a request line over its length
// (414), too many query parameters, lines that do not end in CR LF, and a body
// whose length two fields give differently (400). Each is answered with its
// reason and the connection closed, so that nothing after the head runs as a
// request of its own; heads at the limits are answered as usual.
#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

using nlohmann::json;

constexpr const char* kTime = "/api/game/v1_2/time/?game_id=1";
// A second request hidden where the first one's body would be.
constexpr const char* kSmuggled = "GET /_dev/info HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// `fields` and a closing "Connection: close" after the request line of `target`.
std::string Head(const std::string& target, const std::string& fields) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields +
           "Connection: close\r\n\r\n";
}

std::string Parameters(std::size_t count) {
    std::string query = kTime;
    for (std::size_t i = 1; i < count; ++i) {
        query += "&p" + std::to_string(i) + "=v";
    }
    return query;
}

// `count` header fields of `bytes` each, their line ends included.
std::string Fields(std::size_t count, std::size_t bytes) {
    return Repeated("X-Filler: " + std::string(bytes - 12, 'f') + "\r\n", count);
}

struct HeadCase {
    const char* name;
    std::string request;  // sent as it is
    int status;
    const char* reason;  // in the answer's message; "" for an answer of the service's own
};

void PrintTo(const HeadCase& test, std::ostream* out) {
    *out << test.name;
}

// Host and Connection come on top of the fields a case adds.
const HeadCase kHeadCases[] = {
    {"FieldsAtTheirLimit", Head(kTime, Fields(98, 300)), 200, ""},
    {"TooManyFields", Head(kTime, Repeated("a: b\r\n", 99)), 431, "more than 100 header fields"},
    {"FieldsTooLarge", Head(kTime, Fields(5, 7000)), 431, "more than 32768 bytes"},
    {"FieldLineTooLong", Head(kTime, Fields(1, 8193)), 431, "longer than 8192 bytes"},
    {"ParametersAtTheirLimit", Head(Parameters(100), ""), 200, ""},
    {"TooManyParameters", Head(Parameters(101), ""), 400, "more than 100 parameters"},
    {"RequestLineTooLong", Head(std::string(kTime) + "&x=" + std::string(4 << 20, 'x'), ""), 414,
     "longer than 4194304 bytes"},
    {"BareLineFeed", "GET " + std::string(kTime) + " HTTP/1.1\r\nX-One: 1\nHost: 127.0.0.1\r\n\r\n",
     400, "without CR LF"},
    {"TwoContentLengths",
     Head(kTime, "Content-Length: 0\r\nContent-Length: " +
                     std::to_string(std::string(kSmuggled).size()) + "\r\n") +
         kSmuggled,
     400, "two different Content-Length values"},
    {"LengthAndChunks",
     "GET " + std::string(kTime) +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nTransfer-Encoding: chunked\r\n\r\n" +
         "0\r\n\r\n" + kSmuggled,
     400, "both Content-Length and Transfer-Encoding"},
    {"LengthNotANumber", Head(kTime, "Content-Length: %30\r\n") + kSmuggled, 400,
     "Content-Length is not a number"},
};

class DevserverRequestHead : public DevServerTest,
                             public ::testing::WithParamInterface<HeadCase> {};

TEST_P(DevserverRequestHead, IsAnsweredWithItsReason) {
    const HeadCase& test = GetParam();
    const std::string reply = Client().Exchange(test.request);
    ASSERT_TRUE(reply.starts_with("HTTP/1.1 " + std::to_string(test.status) + " ")) << reply;
    // One answer: the connection closes after it, whatever followed the head.
    EXPECT_EQ(reply.find("HTTP/1.1 ", 1), std::string::npos) << reply;

    const std::size_t bodyStart = reply.find("\r\n\r\n");
    ASSERT_NE(bodyStart, std::string::npos);
    const json body = json::parse(reply.substr(bodyStart + 4), nullptr, false);
    const std::string message = body["response"].value("message", "");
    if (*test.reason != '\0') {
        EXPECT_EQ(body["response"]["success"], "false") << reply;
        EXPECT_NE(message.find(test.reason), std::string::npos) << message;
    } else {
        EXPECT_EQ(message, "You must enter a signature with any request.") << reply;
    }
    // Logged as the service's refusals are.
    const json requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["status"], test.status);
    EXPECT_EQ(requests[0]["message"], message);
    EXPECT_EQ(requests[0]["method"], "GET");
}

INSTANTIATE_TEST_SUITE_P(Heads, DevserverRequestHead, ::testing::ValuesIn(kHeadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Under /_dev/ the refusal takes the developer endpoints' form, and is not logged.
TEST_F(DevServerTest, ADeveloperEndpointRefusesAHeadInItsOwnForm) {
    const std::string reply = Client().Exchange(Head("/_dev/info", Repeated("a: b\r\n", 99)));
    ASSERT_TRUE(reply.starts_with("HTTP/1.1 431 ")) << reply;
    EXPECT_NE(reply.find(R"({"error":"GET /_dev/info: the request has more than 100 header)"),
              std::string::npos)
        << reply;
    EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace devserver_test
