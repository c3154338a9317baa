// The seam to the HTTP client, against a real server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "extension/transport.h"
#include "tests/support/loopback_server.h"

namespace {

TEST(Transport, AReplyCarriesStatusHeadersAndBody) {
    test_support::LoopbackServer server;
    server.QueueReply({404, R"({"response":{"success":"false"}})", "text/plain"});
    const TransportResult result = OpenTransport(server.BaseUrl())->Get("/a+b?c=%2B&d=e%20f");
    ASSERT_TRUE(result.reply.has_value()) << result.error;
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(result.reply->status, 404);
    EXPECT_EQ(result.reply->body, R"({"response":{"success":"false"}})");
    const auto& headers = result.reply->headers;
    EXPECT_NE(std::find(headers.begin(), headers.end(),
                        std::pair<std::string, std::string>("Content-Type", "text/plain")),
              headers.end());
    // The target goes out as given: no encoding of its own on the way.
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    EXPECT_EQ(server.Targets()[0], "/a+b?c=%2B&d=e%20f");
}

TEST(Transport, NoServerIsAFailureInWords) {
    const TransportResult result = OpenTransport("http://127.0.0.1:1")->Get("/");
    EXPECT_FALSE(result.reply.has_value());
    EXPECT_FALSE(result.error.empty());
}

// Only plain HTTP: the client speaks no other scheme.
TEST(Transport, ABaseUrlItCannotUseIsAFailureInWords) {
    for (const char* baseUrl : {"ftp://example.invalid", "https://example.invalid"}) {
        const TransportResult result = OpenTransport(baseUrl)->Get("/");
        EXPECT_FALSE(result.reply.has_value()) << baseUrl;
        EXPECT_NE(result.error.find("is not one the client can use"), std::string::npos)
            << baseUrl << ": " << result.error;
    }
}

}  // namespace
