// kestrove-devserver over TLS, as a client that is slow between the handshake
// and its request meets it: WinHTTP checks the certificate there, and the
// first check of a Windows process emulated by qemu takes seconds.
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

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
    DevServerProcess server({"--memory", "--seed", TestSeedPath(), "--tls-cert",
                             certificate.certificate, "--tls-key", certificate.key});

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

}  // namespace
}  // namespace devserver_test
