// The seam to the HTTP clients, against real servers on loopback: plain HTTP
// (natively and in the Windows build), HTTPS through the library's TLS
// (natively), and the system's own client (WinHTTP, Windows build only).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "extension/system_transport.h"
#include "extension/transport.h"
#include "tests/support/held_sockets.h"
#include "tests/support/loopback_server.h"

#ifndef _WIN32
#include <cerrno>
#include <cstring>

#include "tests/support/no_descriptor_left.h"
#endif

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/support/test_certificates.h"
#endif

namespace {

using std::chrono::milliseconds;
using test_support::LoopbackServer;
using test_support::Reply;

// A deadline short enough for a test, long enough for an answer that does not
// trickle to come in time on a slow machine (or under Wine).
constexpr milliseconds kShortDeadline{3000};
// At 100 ms a byte the body would take a minute.
const Reply kTrickledReply{200, std::string(600, 'x'), "application/json", {}, milliseconds(100)};

const char* const kTarget = "/a+b?c=%2B&d=e%20f";

bool HasHeader(const HttpReply& reply, const std::string& name, const std::string& value) {
    return std::find(reply.headers.begin(), reply.headers.end(),
                     std::pair<std::string, std::string>(name, value)) != reply.headers.end();
}

void ExpectTheQueuedReply(const platform::Outcome<HttpReply>& result, const LoopbackServer& server,
                          const std::string& target) {
    ASSERT_TRUE(result.ok()) << result.reason();
    EXPECT_EQ(result->status, 404);
    EXPECT_EQ(result->body, R"({"response":{"success":"false"}})");
    EXPECT_TRUE(HasHeader(result.value(), "Content-Type", "text/plain"));
    // The target goes out as given: no encoding of its own on the way.
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    EXPECT_EQ(server.Targets()[0], target);
}

TEST(Transport, AReplyCarriesStatusHeadersAndBody) {
    LoopbackServer server;
    server.QueueReply({404, R"({"response":{"success":"false"}})", "text/plain"});
    ExpectTheQueuedReply(OpenTransport(server.BaseUrl())->Get(kTarget), server, kTarget);
}

TEST(Transport, NoServerIsAFailureInWords) {
    const platform::Outcome<HttpReply> result = OpenTransport("http://127.0.0.1:1")->Get("/");
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.reason().find("could not connect"), std::string::npos) << result.reason();
}

TEST(Transport, ABaseUrlItCannotUseIsAFailureInWords) {
    for (const char* baseUrl :
         {"ftp://example.invalid", "http://", "http://example.invalid:0",
          "http://example.invalid:65536", "http://example.invalid/api", "example.invalid"}) {
        const platform::Outcome<HttpReply> result = OpenTransport(baseUrl)->Get("/");
        EXPECT_FALSE(result.ok()) << baseUrl;
        EXPECT_NE(result.reason().find("is not one the client can use"), std::string::npos)
            << baseUrl << ": " << result.reason();
    }
}

// A service that sends a byte now and then never lets a read time out; the
// exchange's deadline ends it, as an exchange without an answer. A prompt
// answer is not touched by the same deadline.
TEST(Transport, ATrickledAnswerEndsAtTheDeadline) {
    LoopbackServer server;
    server.QueueReply(kTrickledReply);
    const platform::Outcome<HttpReply> trickled =
        OpenTransport(server.BaseUrl(), kShortDeadline)->Get("/");
    EXPECT_FALSE(trickled.ok());
    EXPECT_EQ(trickled.reason(), DeadlineWords(kShortDeadline));
    EXPECT_EQ(trickled.reason(), "no answer within 3 s, the longest an exchange may take");
    EXPECT_EQ(trickled.code(), platform::Failure::Code::DeadlineExceeded);

    const platform::Outcome<HttpReply> prompt =
        OpenTransport(server.BaseUrl(), kShortDeadline)->Get("/");
    EXPECT_TRUE(prompt.ok()) << prompt.reason();
}

// One request, whichever client carries it.
using TransportOpener = std::unique_ptr<Transport> (*)(const std::string& baseUrl,
                                                       std::chrono::milliseconds deadline,
                                                       ExchangeGroup* group);

std::vector<TransportOpener> EveryClient() {
#ifdef _WIN32
    return {&OpenTransport, &OpenSystemTransport};
#else
    return {&OpenTransport};
#endif
}

TEST(Transport, AnExchangeIsAnsweredWhileManySocketsAreOpen) {
    constexpr std::size_t kHeld = 1100;
    LoopbackServer server;
    const test_support::HeldSockets held(kHeld);
    if (held.Count() < kHeld)
        GTEST_SKIP() << "this process may hold only " << held.Count() << " more sockets";
    for (const TransportOpener open : EveryClient()) {
        const platform::Outcome<HttpReply> result =
            open(server.BaseUrl(), kExchangeDeadline, nullptr)->Get("/");
        EXPECT_TRUE(result.ok()) << result.reason();
    }
}

// The object's destruction stops its group: an exchange of the group ends at
// once, whatever it was waiting for, as a failure of its own kind.
TEST(Transport, AStoppedGroupEndsItsExchanges) {
    for (const TransportOpener open : EveryClient()) {
        LoopbackServer server;
        server.QueueReply(kTrickledReply);
        ExchangeGroup group;
        platform::Outcome<HttpReply> result;
        std::thread exchange(
            [&] { result = open(server.BaseUrl(), kExchangeDeadline, &group)->Get("/"); });
        ASSERT_TRUE(server.WaitForRequests(1));
        group.StopAll();
        exchange.join();
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.code(), platform::Failure::Code::Cancelled) << result.reason();

        // One that starts after the stop ends at once, sending nothing.
        result = open(server.BaseUrl(), kExchangeDeadline, &group)->Get("/");
        EXPECT_EQ(result.code(), platform::Failure::Code::Cancelled) << result.reason();
        EXPECT_EQ(server.RequestCount(), 1u);
    }
}

#ifndef _WIN32

// The process has no descriptor left for a socket: the system's reason says
// so, rather than a failed connection alone.
TEST(Transport, NoDescriptorForASocketIsSaidInTheSystemsWords) {
    if (test_support::kSanitizerNeedsDescriptors) {
        GTEST_SKIP() << "the undefined-behaviour sanitizer needs descriptors of its own";
    }
    LoopbackServer server;
    const std::unique_ptr<Transport> transport = OpenTransport(server.BaseUrl());
    platform::Outcome<HttpReply> result;
    {
        const test_support::NoDescriptorLeft shortage;
        result = transport->Get("/");
    }
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.reason().find(std::strerror(EMFILE)), std::string::npos) << result.reason();
    EXPECT_EQ(server.RequestCount(), 0u);
}

#endif  // !_WIN32

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT

// HTTPS with the library's TLS, the certificate made by the test and its
// authority trusted through the trust store's environment, as OpenSSL's default
// paths honour it.
class TlsTransport : public testing::Test {
protected:
    void SetUp() override { setenv("SSL_CERT_FILE", pki.AuthorityFile().c_str(), 1); }

    test_support::TestCertificates pki;
};

TEST_F(TlsTransport, AReplyCarriesStatusHeadersAndBody) {
    // By name, and by address (a certificate naming the address).
    for (const char* host : {"localhost", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        const test_support::ServerCertificate certificate = pki.Issue(host);
        LoopbackServer server({0, certificate.certificate, certificate.key});
        server.QueueReply({404, R"({"response":{"success":"false"}})", "text/plain"});
        const std::string baseUrl =
            std::string("https://") + host + ":" + std::to_string(server.Port());
        ExpectTheQueuedReply(OpenTransport(baseUrl)->Get(kTarget), server, kTarget);
    }
}

TEST_F(TlsTransport, ATrickledAnswerEndsAtTheDeadline) {
    const test_support::ServerCertificate certificate = pki.Issue("localhost");
    LoopbackServer server({0, certificate.certificate, certificate.key});
    server.QueueReply(kTrickledReply);
    const platform::Outcome<HttpReply> result =
        OpenTransport("https://localhost:" + std::to_string(server.Port()), kShortDeadline)
            ->Get("/");
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.reason(), DeadlineWords(kShortDeadline));
}

// A server that accepts a connection and then sends one byte every 100 ms,
// reading nothing: the start of a TLS record announcing 16 KB, then zeros. A
// TLS client waits for the record's end in its handshake.
class TrickleSocket {
public:
    TrickleSocket() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener, 4) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("trickle socket: cannot listen");
        }
        port = ntohs(address.sin_port);
        sender = std::thread([this] { Send(); });
    }
    ~TrickleSocket() {
        stopping = true;
        sender.join();
        close(listener);
    }

    int port = 0;

private:
    void Send() {
        pollfd waiting{listener, POLLIN, 0};
        while (!stopping && poll(&waiting, 1, 50) <= 0) {
        }
        if (stopping) {
            return;
        }
        const int connection = accept(listener, nullptr, nullptr);
        const std::string record("\x16\x03\x03\x40\x00", 5);
        for (std::size_t sent = 0; !stopping && connection >= 0; ++sent) {
            const char byte = sent < record.size() ? record[sent] : '\0';
            if (send(connection, &byte, 1, MSG_NOSIGNAL) != 1) {
                break;  // the client has gone
            }
            std::this_thread::sleep_for(milliseconds(100));
        }
        if (connection >= 0) {
            close(connection);
        }
    }

    int listener = -1;
    std::atomic<bool> stopping = false;
    std::thread sender;
};

TEST_F(TlsTransport, ATrickledHandshakeEndsAtTheDeadline) {
    TrickleSocket server;
    const platform::Outcome<HttpReply> result =
        OpenTransport("https://localhost:" + std::to_string(server.port), kShortDeadline)->Get("/");
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.reason(), DeadlineWords(kShortDeadline));
}

#endif  // CPPHTTPLIB_OPENSSL_SUPPORT

#ifdef _WIN32

// The system's client, which carries https:// on Windows, over plain HTTP so
// that the server can be this program's own: the same behaviour as the
// library's client. (The Wine suite plays every game with it over TLS.)
TEST(SystemTransport, AReplyCarriesStatusHeadersAndBodyAndTheTargetAsGiven) {
    // Characters a client might escape on its own: none is.
    const std::string target = std::string(kTarget) + "&g=\"<>\\^`{|}~";
    LoopbackServer server;
    server.QueueReply({404, R"({"response":{"success":"false"}})", "text/plain"});
    ExpectTheQueuedReply(OpenSystemTransport(server.BaseUrl(), kExchangeDeadline)->Get(target),
                         server, target);
}

TEST(SystemTransport, ARedirectIsNotFollowed) {
    LoopbackServer server;
    server.QueueReply({302, "moved", "text/plain", {{"Location", "/elsewhere"}}});
    const platform::Outcome<HttpReply> result =
        OpenSystemTransport(server.BaseUrl(), kExchangeDeadline)->Get("/");
    ASSERT_TRUE(result.ok()) << result.reason();
    EXPECT_EQ(result->status, 302);
    EXPECT_EQ(result->body, "moved");
    EXPECT_EQ(server.Targets(), std::vector<std::string>{"/"});
}

TEST(SystemTransport, NoServerIsAFailureInWords) {
    const platform::Outcome<HttpReply> result =
        OpenSystemTransport("http://127.0.0.1:1", kExchangeDeadline)->Get("/");
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.reason().find("could not connect"), std::string::npos) << result.reason();
}

TEST(SystemTransport, ATrickledAnswerEndsAtTheDeadline) {
    LoopbackServer server;
    server.QueueReply(kTrickledReply);
    const platform::Outcome<HttpReply> trickled =
        OpenSystemTransport(server.BaseUrl(), kShortDeadline)->Get("/");
    EXPECT_FALSE(trickled.ok());
    EXPECT_EQ(trickled.reason(), DeadlineWords(kShortDeadline));

    const platform::Outcome<HttpReply> prompt =
        OpenSystemTransport(server.BaseUrl(), kShortDeadline)->Get("/");
    EXPECT_TRUE(prompt.ok()) << prompt.reason();
}

#endif  // _WIN32

}  // namespace
