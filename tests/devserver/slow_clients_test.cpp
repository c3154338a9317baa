// Clients that connect and stay quiet, or send their request a byte at a
// time, or send a large head and then a byte at a time, do not hold the
// service up: with a hundred of them connected, a normal request is answered
// while they are all still waiting, over HTTP and over TLS; and a request
// that does not come in whole in time is cut off.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "tests/devserver/devserver_fixture.h"
#include "tests/support/test_certificates.h"

namespace devserver_test {
namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

// More than the server has workers.
constexpr int kSlowClients = 100;
// How soon the normal request must be answered: it takes milliseconds, and a
// server whose workers the slow clients hold makes it wait for as long as
// they like (or, for quiet TLS connections, 30 s).
constexpr auto kAnswerBound = seconds(8);
// How long a request may take to come in, and a guard for the server to cut off
// those that do not (it does so 10 s after their first byte).
constexpr auto kCutOffGuard = seconds(40);
constexpr const char* kRequestStart = "GET /api/game/v1_2/time/?game_id=1 HTTP/1.1\r\n";

struct ContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

// One connection of a slow client, plain or TLS.
class SlowConnection {
public:
    SlowConnection(int port, SSL_CTX* tls) : sock_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ =
            connect(sock_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (connected_ && tls) {
            // A server whose workers are all held would keep the handshake
            // waiting as well.
            timeval bound{std::chrono::duration_cast<seconds>(kAnswerBound).count(), 0};
            setsockopt(sock_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
            tls_ = SSL_new(tls);
            SSL_set_fd(tls_, sock_);
            connected_ = SSL_connect(tls_) == 1;
        }
        fcntl(sock_, F_SETFL, fcntl(sock_, F_GETFL) | O_NONBLOCK);
    }
    ~SlowConnection() {
        SSL_free(tls_);
        close(sock_);
    }

    bool Connected() const { return connected_; }

    // Sends `bytes`; false once the server has ended the connection.
    bool Send(const std::string& bytes) {
        std::lock_guard lock(mutex_);
        if (tls_) {
            return SSL_write(tls_, bytes.data(), static_cast<int>(bytes.size())) > 0;
        }
        return send(sock_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // Whether the server has ended the connection (reading its end or a reset).
    bool EndedByServer() {
        std::lock_guard lock(mutex_);
        pollfd polled{sock_, POLLIN, 0};
        if (poll(&polled, 1, 0) != 1) {
            return false;
        }
        char byte;
        if (tls_) {
            const int got = SSL_read(tls_, &byte, 1);
            return got <= 0 && SSL_get_error(tls_, got) != SSL_ERROR_WANT_READ;
        }
        return recv(sock_, &byte, 1, 0) <= 0;
    }

private:
    int sock_;
    // A TLS session is not for two threads at once: the one that sends and
    // the one that looks whether the server has ended it.
    std::mutex mutex_;
    SSL* tls_ = nullptr;
    bool connected_ = false;
};

// Three header fields of 6 000 bytes: more than the 16 KB that the service once
// read of a head before it gave the connection to a worker to wait on.
const std::string kLargeHeadStart = [] {
    std::string head = kRequestStart;
    for (int i = 0; i < 3; ++i) {
        head += "X-Filler: " + std::string(6000 - 12, 'f') + "\r\n";
    }
    return head + "X-Last: ";
}();

struct SlowCase {
    const char* name;
    bool tls;
    const char* start;  // sent at once, then the rest a byte a second; null: stays quiet
};

void PrintTo(const SlowCase& test, std::ostream* out) {
    *out << test.name;
}

class DevserverSlowClients : public ::testing::TestWithParam<SlowCase> {};

TEST_P(DevserverSlowClients, DoNotHoldTheOthersUp) {
    const SlowCase& test = GetParam();
    signal(SIGPIPE, SIG_IGN);
    test_support::TestCertificates pki;
    const test_support::ServerCertificate certificate = pki.Issue("localhost");
    DevServerProcess server(TestServerOptions(test.tls ? &certificate : nullptr));
    const std::unique_ptr<SSL_CTX, ContextFree> tls(test.tls ? SSL_CTX_new(TLS_client_method())
                                                             : nullptr);

    std::vector<std::unique_ptr<SlowConnection>> slow;
    for (int i = 0; i < kSlowClients; ++i) {
        slow.push_back(std::make_unique<SlowConnection>(server.Port(), tls.get()));
        ASSERT_TRUE(slow.back()->Connected()) << "connection " << i;
        if (test.start) {
            ASSERT_TRUE(slow.back()->Send(test.start));
        }
    }
    std::atomic<bool> done = false;
    std::thread dribbler([&] {
        while (!done && test.start) {
            for (const auto& connection : slow) {
                connection->Send("X");
            }
            std::this_thread::sleep_for(seconds(1));
        }
    });

    // The normal request, while they wait.
    const auto asked = steady_clock::now();
    int status = 0;
    if (test.tls) {
        httplib::SSLClient client("127.0.0.1", server.Port());
        client.enable_server_certificate_verification(false);
        client.set_read_timeout(kAnswerBound);
        client.set_write_timeout(kAnswerBound);
        client.set_connection_timeout(kAnswerBound);
        const httplib::Result answer = client.Get("/_dev/info");
        status = answer ? answer->status : 0;
    } else {
        SignedClient client(server.Port(), "test-key", server.BaseUrl());
        client.SetReadTimeout(std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerBound));
        status = client.Call("time", "").status;
    }
    const auto waited = steady_clock::now() - asked;
    EXPECT_EQ(status, 200);
    EXPECT_LT(waited, kAnswerBound);
    // Answered while they wait, not once the service has given up on them.
    std::size_t endedEarly = 0;
    for (const auto& connection : slow) {
        endedEarly += connection->EndedByServer();
    }
    EXPECT_EQ(endedEarly, 0u);

    // A request that keeps coming a byte at a time is cut off.
    if (test.start) {
        const auto guard = steady_clock::now() + kCutOffGuard;
        std::size_t ended = 0;
        while (ended < slow.size() && steady_clock::now() < guard) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ended = 0;
            for (const auto& connection : slow) {
                ended += connection->EndedByServer();
            }
        }
        EXPECT_EQ(ended, slow.size());
    }
    done = true;
    dribbler.join();
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

const SlowCase kSlowCases[] = {
    {"PlainDribbling", false, kRequestStart},
    {"TlsQuiet", true, nullptr},
    {"TlsDribbling", true, kRequestStart},
    {"PlainLargeHeads", false, kLargeHeadStart.c_str()},
    {"TlsLargeHeads", true, kLargeHeadStart.c_str()},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DevserverSlowClients, ::testing::ValuesIn(kSlowCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace devserver_test
