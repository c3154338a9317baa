// kestrove-devserver over TLS, as a client that is slow between the handshake
// and its request meets it: WinHTTP checks the certificate there, and the
// first check of a Windows process emulated by qemu takes seconds. And a
// client of the other scheme: a TLS handshake on the plain port, or plain HTTP
// on the TLS port, is answered at once in plain HTTP with what to build the
// module for, and logged.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/devserver/devserver_fixture.h"
#include "tests/devserver/devserver_process.h"
#include "tests/support/test_certificates.h"

namespace devserver_test {
namespace {

struct ContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};

TEST(DevserverTls, AnswersARequestThatComesLongAfterTheHandshake) {
    test_support::TestCertificates pki;
    const test_support::ServerCertificate certificate = pki.Issue("localhost");
    DevServerProcess server(TestServerOptions(&certificate));

    // The certificate is not what this test is about, so it is not checked.
    const std::unique_ptr<SSL_CTX, ContextFree> context(SSL_CTX_new(TLS_client_method()));
    ASSERT_TRUE(context);
    const std::unique_ptr<BIO, BioFree> connection(BIO_new_ssl_connect(context.get()));
    ASSERT_TRUE(connection);
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    BIO_set_conn_hostname(connection.get(), address.c_str());
    ASSERT_EQ(BIO_do_connect(connection.get()), 1) << "no TLS handshake with " << address;

    // Longer than the HTTP library waits for a request by default (5 s). A
    // server that gave up meanwhile makes the write fail rather than end the test.
    signal(SIGPIPE, SIG_IGN);
    std::this_thread::sleep_for(std::chrono::seconds(7));
    const std::string request =
        "GET /_dev/info HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(BIO_write(connection.get(), request.data(), static_cast<int>(request.size())),
              static_cast<int>(request.size()));
    std::string answer;
    char buffer[4096];
    for (int read; (read = BIO_read(connection.get(), buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(read));
    }
    EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK") << answer;
}

// The development certificate names localhost: the page to open must be named so too,
// whether the service listens on loopback or on every address.
TEST(DevserverTls, SaysToOpenThePageByTheNameTheCertificateHolds) {
    test_support::TestCertificates pki;
    const test_support::ServerCertificate certificate = pki.Issue("localhost");
    for (const char* host : {"127.0.0.1", "0.0.0.0"}) {
        DevServerProcess server({"--memory", "--seed", TestSeedPath(), "--host", host, "--tls-cert",
                                 certificate.certificate, "--tls-key", certificate.key});
        const std::string page = "https://localhost:" + std::to_string(server.Port()) + "/_dev/";
        EXPECT_NE(server.Output().find("open " + page), std::string::npos) << host << ":\n"
                                                                           << server.Output();
    }
}

struct SchemeCase {
    const char* name;
    bool tls;                          // the service speaks TLS
    std::string sent;                  // what the client sends first
    std::vector<std::string> replied;  // in the plain-HTTP answer ("PORT": the service's port)
    const char* problem;               // in the request log's "problem" and on the console
};

void PrintTo(const SchemeCase& test, std::ostream* out) {
    *out << test.name;
}

const SchemeCase kSchemeCases[] = {
    // The start of a TLS 1.2 ClientHello record.
    {"TlsHandshakeOnThePlainPort",
     false,
     std::string("\x16\x03\x01\x00\xf4\x01\x00\x00\xf0\x03\x03", 11) + std::string(64, '\x2a'),
     {"HTTP/1.1 400 Bad Request\r\n", "Connection: close\r\n", "Content-Type: text/plain",
      "speaks plain HTTP", "tried TLS", "build the module for http://127.0.0.1:PORT."},
     "speaks plain HTTP"},
    {"PlainHttpOnTheTlsPort",
     true,
     "GET /api/game/v1_2/time/?game_id=1 HTTP/1.1\r\nHost: localhost\r\n\r\n",
     {"HTTP/1.1 400 Bad Request\r\n", "Connection: close\r\n", "X-Kestrove-Scheme: https\r\n",
      "Content-Type: application/json", R"("success":"false")", "speaks HTTPS",
      "built for http://localhost:PORT", "build it for https://localhost:PORT."},
     "speaks HTTPS"},
};

class DevserverScheme : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(DevserverScheme, IsAnsweredAtOnceAndLogged) {
    const SchemeCase& test = GetParam();
    test_support::TestCertificates pki;
    const test_support::ServerCertificate certificate = pki.Issue("localhost");
    DevServerProcess server(TestServerOptions(test.tls ? &certificate : nullptr));

    // No request head ever comes: an answer at all shows it came at once.
    const std::string reply = SignedClient(server.Port(), "", "").Exchange(test.sent);
    for (const std::string& piece : test.replied) {
        EXPECT_NE(reply.find(WithPort(piece, server.Port())), std::string::npos)
            << piece << " in:\n"
            << reply;
    }

    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    nlohmann::json requests;
    if (test.tls) {
        httplib::SSLClient client("127.0.0.1", server.Port());
        client.enable_server_certificate_verification(false);
        const httplib::Result listing = client.Get("/_dev/requests");
        ASSERT_TRUE(listing) << httplib::to_string(listing.error());
        requests = nlohmann::json::parse(listing->body)["requests"];
    } else {
        requests = SignedClient(server.Port(), "", "").Get("/_dev/requests").json["requests"];
    }
    ASSERT_EQ(requests.size(), 1u) << requests.dump();
    const nlohmann::json& entry = requests[0];
    EXPECT_NE(entry.value("problem", "").find(test.problem), std::string::npos) << entry.dump();
    EXPECT_EQ(entry["status"], 400);
    EXPECT_EQ(entry["method"], "");
    EXPECT_EQ(entry["path"], "");
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    EXPECT_NE(server.Output().find(test.problem), std::string::npos) << server.Output();
}

INSTANTIATE_TEST_SUITE_P(Mismatches, DevserverScheme, ::testing::ValuesIn(kSchemeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A handshake that fails is closed at once, also while nothing else comes in.
TEST(DevserverTls, AConnectionWhoseHandshakeFailsIsClosedAtOnce) {
    test_support::TestCertificates pki;
    const test_support::ServerCertificate certificate = pki.Issue("localhost");
    DevServerProcess server(TestServerOptions(&certificate));
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // A record of no TLS version: the TLS library gives up on it at once.
    const std::string broken("\x00\x01\x02\x03\x04 not a handshake", 21);
    ASSERT_EQ(send(sock, broken.data(), broken.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(broken.size()));
    // Nothing else comes to the server meanwhile; the time is a safety net only.
    pollfd polled{sock, POLLIN, 0};
    ASSERT_EQ(poll(&polled, 1, 30000), 1) << "the connection was left open";
    char byte;
    EXPECT_LE(recv(sock, &byte, 1, 0), 0);
    close(sock);
}

// What a TLS client makes of the plain port's answer: a failed handshake, at once.
TEST(DevserverTls, AClientThatTriesTlsOnThePlainPortFailsAtOnce) {
    DevServerProcess server(TestServerOptions());
    const std::unique_ptr<SSL_CTX, ContextFree> context(SSL_CTX_new(TLS_client_method()));
    ASSERT_TRUE(context);
    const std::unique_ptr<BIO, BioFree> connection(BIO_new_ssl_connect(context.get()));
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    BIO_set_conn_hostname(connection.get(), address.c_str());
    ERR_clear_error();
    EXPECT_NE(BIO_do_connect(connection.get()), 1);
    EXPECT_EQ(ERR_GET_REASON(ERR_peek_last_error()), SSL_R_WRONG_VERSION_NUMBER)
        << ERR_reason_error_string(ERR_peek_last_error());
}

}  // namespace
}  // namespace devserver_test
