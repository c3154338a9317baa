// Signing and sending, checked against what a real server receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extension/base_url.h"
#include "extension/extension.h"
#include "extension/url_encode.h"
#include "md5/md5.h"
#include "tests/extension/hosted_extension.h"
#include "tests/extension/numbered_requests.h"
#include "tests/extension/trace_lines.h"
#include "tests/support/loopback_server.h"
#include "tests/support/plain_port_server.h"

#ifndef _WIN32
#include <cerrno>
#include <cstring>

#include "tests/support/no_descriptor_left.h"
#endif

namespace {

using core_test::HostedExtension;
using core_test::Utf8;
using core_test::Wide;

ConfigSnapshot ConfigWith(const char* baseUrl, const char* gameId, const char* privateKey) {
    ConfigSnapshot config;
    config.baseUrl = Wide(baseUrl);
    config.gameId = Wide(gameId);
    config.privateKey = Wide(privateKey);
    return config;
}

// Digests computed independently of this code.
TEST(SignRequest, AppendsTheDigestOfBaseUrlPathAndKey) {
    HostedExtension hosted;
    const WideString path = WIDE("/api/game/v1_2/time/?game_id=12");
    const struct {
        const char* baseUrl;
        const char* privateKey;
        std::string digest;
    } cases[] = {
        {"http://api.kestrove.com", "abc", "28bb910aef454f969f2db7d10ed1b989"},
        // No key: base URL and path alone.
        {"http://api.kestrove.com", "", "0ec86c9019382e98e6e48f3f8b2d7d04"},
        // The base URL as built, scheme and all.
        {"https://api.kestrove.com", "abc", "e26fff263a6744ef82061c194de05500"},
    };
    for (const auto& c : cases) {
        const ConfigSnapshot config = ConfigWith(c.baseUrl, "12", c.privateKey);
        EXPECT_EQ(Utf8(hosted.ext->SignRequest(path, config)),
                  Utf8(path) + "&signature=" + c.digest)
            << c.baseUrl << ", key \"" << c.privateKey << "\"";
    }
}

// The signed text is converted with the ANSI code page (Windows-1252 here),
// not UTF-8: é and € are the single bytes E9 and 80.
TEST(SignRequest, SignsTheAnsiBytes) {
    HostedExtension hosted;
    const ConfigSnapshot config = ConfigWith("http://api.kestrove.com", "",
                                             "\xE2\x82\xAC"
                                             "key");
    const WideString path = Wide("/api/game/v1_2/time/?game_id=Jos\xC3\xA9");
    EXPECT_EQ(Utf8(hosted.ext->SignRequest(path, config)),
              Utf8(path) + "&signature=6384b2109c6103733217aca59a9b3cb9");
}

TEST(SignRequest, NothingInTheSignatureVariesWithTime) {
    HostedExtension hosted;
    const ConfigSnapshot config = ConfigWith("http://api.kestrove.com", "7", "k");
    const WideString path = WIDE("/api/game/v1_2/scores/?game_id=7&limit=3");
    EXPECT_EQ(hosted.ext->SignRequest(path, config), hosted.ext->SignRequest(path, config));
}

class SendRequestTest : public ::testing::Test {
protected:
    void SetUp() override { SetServiceBaseUrl(server.WideBaseUrl()); }
    void TearDown() override { SetServiceBaseUrl(WIDE("http://127.0.0.1:1")); }

    // What the object must put on the request line for `pathAndQuery`: the
    // signed text, with the signature over base URL + path + key.
    std::string SignedTarget(const std::string& pathAndQuery, const std::string& privateKey) {
        return pathAndQuery +
               "&signature=" + kestrove::Md5Hex(server.BaseUrl() + pathAndQuery + privateKey);
    }

    test_support::LoopbackServer server;
};

TEST_F(SendRequestTest, WhatIsSentIsWhatIsSigned) {
    HostedExtension hosted;
    hosted.ext->SetGameId(WIDE("4711"));
    hosted.ext->SetPrivateKey(WIDE("secret"));
    const struct {
        std::string pathAndQuery;
    } cases[] = {
        // A blank encoded as a plus sign stays a plus sign, and an encoded plus
        // sign stays %2B.
        {"/api/game/v1_2/users/?game_id=4711&username=" + Utf8(UrlEncode(WIDE("a b+c")))},
        {"/api/game/v1_2/data-store/?game_id=4711&key=" + Utf8(UrlEncode(WIDE("k/\u00E9~")))},
        {"/api/game/v1_2/scores/?game_id=4711&table_id=-3&limit=10"},
    };
    for (const auto& c : cases) {
        const auto answer =
            hosted.ext->SendRequest(Wide(c.pathAndQuery), RequestType::Time, hosted.ext->Config());
        ASSERT_NE(answer, nullptr);
        ASSERT_NE(answer->Body(), nullptr) << c.pathAndQuery;
    }
    const auto targets = server.Targets();
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0],
              SignedTarget("/api/game/v1_2/users/?game_id=4711&username=a+b%2Bc", "secret"));
    EXPECT_EQ(targets[1],
              SignedTarget("/api/game/v1_2/data-store/?game_id=4711&key=k%2F%C3%A9~", "secret"));
    EXPECT_EQ(targets[2], SignedTarget(cases[2].pathAndQuery, "secret"));
}

// A game ID typed into the property is signed as typed; on the wire only what
// would break the request line is escaped.
TEST_F(SendRequestTest, GameIdFromThePropertyIsEscapedOnlyOnTheWire) {
    core_test::TestDocument document;
    auto editData = core_test::EditDataWith("12 34\t\xC3\xA9", "key");
    HostedExtension hosted(&editData);
    const WideString path = Wide("/api/game/v1_2/time/?game_id=12 34\t\xC3\xA9");
    const auto answer = hosted.ext->SendRequest(path, RequestType::Time, hosted.ext->Config());
    ASSERT_NE(answer->Body(), nullptr);

    // Windows-1252: é is the byte E9, signed as that byte.
    const std::string signature =
        kestrove::Md5Hex(server.BaseUrl() + "/api/game/v1_2/time/?game_id=12 34\t\xE9" + "key");
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Targets()[0],
              "/api/game/v1_2/time/?game_id=12%2034%09%E9&signature=" + signature);
}

// The configuration may change while a request is on its way (the game's
// events set the game ID and key, authentications store an identity): the
// request is composed and signed from the one snapshot its thread took.
TEST_F(SendRequestTest, ARequestIsComposedAndSignedFromOneSnapshot) {
    HostedExtension hosted;
    hosted.ext->SetGameId(WIDE("first"));
    hosted.ext->SetPrivateKey(WIDE("first-key"));
    RequestDescription request = core_test::NumberedRequest();
    // Runs on the request thread after the snapshot was taken.
    request.prepare = [](Extension& ext, const RequestDescription&, ConfigSnapshot&,
                         RequestArguments&) {
        ext.SetGameId(WIDE("second"));
        ext.SetPrivateKey(WIDE("second-key"));
        return true;
    };
    hosted.ext->StartRequest(request, {7});
    ASSERT_TRUE(hosted.RunFramesUntil([&] { return hosted.GeneratedCount(30) == 1; }));
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Targets()[0],
              SignedTarget("/api/game/v1_2/time/?game_id=first&n=7", "first-key"));
}

TEST_F(SendRequestTest, AnHttpErrorStatusIsAnOrdinaryAnswer) {
    server.QueueReply({500, R"({"response":{"success":"false","message":"down"}})"});
    HostedExtension hosted;
    const auto answer = hosted.ext->SendRequest(WIDE("/api/game/v1_2/time/?game_id="),
                                                RequestType::Time, hosted.ext->Config());
    ASSERT_NE(answer->Body(), nullptr);
    EXPECT_EQ(*answer->Body(), R"({"response":{"success":"false","message":"down"}})");
    EXPECT_EQ(answer->type, RequestType::Time);
    EXPECT_FALSE(answer->trigger);
    EXPECT_EQ(answer->conditionId, 0);
}

TEST(SendRequest, AnUnreachableServerStillGivesAnAnswerOfTheRightType) {
    SetServiceBaseUrl(WIDE("http://127.0.0.1:1"));
    HostedExtension hosted;
    const auto answer = hosted.ext->SendRequest(WIDE("/api/game/v1_2/trophies/?game_id=1"),
                                                RequestType::FetchTrophies, hosted.ext->Config());
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->type, RequestType::FetchTrophies);
    EXPECT_EQ(answer->Body(), nullptr);
    EXPECT_EQ(answer->Parsed(), nullptr);
}

// A request that got no answer names the address it tried, port and all, so
// that a wrong base URL shows in the line that says why.
TEST_F(SendRequestTest, ANoAnswerLineNamesTheAddressItTried) {
    const test_support::PlainPortServer plain;
    const std::string plainPort = "127.0.0.1:" + std::to_string(plain.Port());
    const struct {
        std::string baseUrl;
        std::string why;    // the start of the reason
        std::string tried;  // what the line ends with
    } cases[] = {
        {"http://127.0.0.1:1", "could not connect to the server", "at http://127.0.0.1:1"},
        {"http://nowhere.invalid:8080", "could not connect to the server",
         "at http://nowhere.invalid:8080"},
        {"http://nowhere.invalid", "could not connect to the server",
         "at http://nowhere.invalid:80"},
        // A port of plain HTTP that answers the handshake.
        {"https://" + plainPort, "the service at http://" + plainPort + " answered in plain HTTP",
         "at https://" + plainPort},
    };
    HostedExtension hosted;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baseUrl);
        const core_test::TraceLines trace;
        hosted.ext->SendRequest(WIDE("/api/game/v1_2/time/?game_id=1"), RequestType::Time,
                                ConfigWith(c.baseUrl.c_str(), "1", ""));
        const std::vector<std::string> lines = trace.Written();
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        const std::string start = "KestroveGameAPI: the Time request got no answer: " + c.why;
        EXPECT_TRUE(lines[0].starts_with(start)) << lines[0];
        EXPECT_TRUE(lines[0].ends_with(") " + c.tried + "\n")) << lines[0];
    }
}

// A module and a service of different schemes: each side names the likely
// cause in the line the game's author reads, as soon as the other side's first
// bytes come. An https:// module at a port of plain HTTP gets no answer; an
// http:// one at a port of TLS gets the port's refusal, which is delivered.
TEST_F(SendRequestTest, AModuleOfTheOtherSchemeIsToldSo) {
    const test_support::PlainPortServer plain;
    const std::string plainPort = "127.0.0.1:" + std::to_string(plain.Port());
    const std::string refusal = R"({"response":{"success":"false","message":"HTTPS here"}})";
    server.QueueReply({400, refusal, "application/json", {{"X-Kestrove-Scheme", "https"}}});
    const std::string tlsPort = server.BaseUrl().substr(std::string("http://").size());
    HostedExtension hosted;
    const WideChar* const clock = WIDE("/api/game/v1_2/time/?game_id=1");

    const core_test::TraceLines trace;
    const auto noAnswer = hosted.ext->SendRequest(
        clock, RequestType::Time, ConfigWith(("https://" + plainPort).c_str(), "1", ""));
    const auto refused = hosted.ext->SendRequest(
        clock, RequestType::Time, ConfigWith(("http://" + tlsPort).c_str(), "1", ""));
    EXPECT_EQ(noAnswer->Body(), nullptr);
    ASSERT_NE(refused->Body(), nullptr);
    EXPECT_EQ(*refused->Body(), refusal);
    // WinHTTP's side asks again on a connection of its own, to see the answer.
    EXPECT_GE(plain.HandshakesAnswered(), 1u);

    const std::vector<std::string> lines = trace.Written();
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
    EXPECT_TRUE(lines[0].starts_with(
        "KestroveGameAPI: the Time request got no answer: the service at http://" + plainPort +
        " answered in plain HTTP: is the module built for https://? ("))
        << lines[0];
    EXPECT_TRUE(lines[0].ends_with(") at https://" + plainPort + "\n")) << lines[0];
    EXPECT_EQ(lines[1], "KestroveGameAPI: the Time request was refused: the service at https://" +
                            tlsPort +
                            " answered in TLS: is the module built for http://? (HTTP "
                            "400) at http://" +
                            tlsPort + "\n");
}

#ifndef _WIN32

// A request that gets no socket says the system's reason where the game's
// author can see it.
TEST_F(SendRequestTest, NoDescriptorForItsSocketIsSaidInItsTraceLine) {
    if (test_support::kSanitizerNeedsDescriptors) {
        GTEST_SKIP() << "the undefined-behaviour sanitizer needs descriptors of its own";
    }
    HostedExtension hosted;
    const ConfigSnapshot config = hosted.ext->Config();
    std::vector<std::string> lines;
    {
        const core_test::TraceLines trace;
        {
            const test_support::NoDescriptorLeft shortage;
            hosted.ext->SendRequest(WIDE("/api/game/v1_2/time/?game_id="), RequestType::Time,
                                    config);
        }
        lines = trace.Written();
    }
    EXPECT_EQ(lines, std::vector<std::string>{
                         "KestroveGameAPI: the Time request got no answer: no socket could be "
                         "made: " +
                         std::string(std::strerror(EMFILE)) + " (Connection) at " +
                         server.BaseUrl() + "\n"});
    EXPECT_EQ(server.RequestCount(), 0u);
}

#endif  // !_WIN32

}  // namespace
