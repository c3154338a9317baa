// The developer endpoints take bodies of a bounded size, refused before they
// are read, and list the request log in pages: neither a huge body nor a
// huge listing grows the server's memory with it. What the service keeps of
// requests has its budgets in bytes, which it reports: the heads that are
// still coming in, the large requests being answered, each entry of the
// request log and the queued faults.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

constexpr std::uint64_t kMiB = 1 << 20;

// A field of /proc/PID/status in kB, as bytes; 0 when it cannot be read.
std::uint64_t StatusBytes(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":")) {
            return std::stoull(line.substr(field.size() + 1)) * 1024;
        }
    }
    return 0;
}

int ConnectTo(int port) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (sock >= 0 &&
        connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(sock);
        return -1;
    }
    return sock;
}

// Sends all of `bytes` on a blocking socket; false when the server ended the connection first.
bool SendAll(int sock, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t now = send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (now <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(now);
    }
    return true;
}

// What the server has answered on `sock` within `wait`, without waiting for more.
std::string AnsweredSoFar(int sock, std::chrono::milliseconds wait) {
    std::string answer;
    pollfd polled{sock, POLLIN, 0};
    while (poll(&polled, 1, static_cast<int>(wait.count())) == 1) {
        char buffer[4096];
        const ssize_t got = recv(sock, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(got));
        wait = std::chrono::milliseconds(0);
    }
    return answer;
}

// Connections that each hold part of a request, open until the test ends.
class OpenConnections {
public:
    ~OpenConnections() {
        for (const int sock : socks_) {
            close(sock);
        }
    }
    int Open(int port) { return socks_.emplace_back(ConnectTo(port)); }
    const std::vector<int>& All() const { return socks_; }

private:
    std::vector<int> socks_;
};

// A member of what /_dev/info says the reception holds, in bytes.
std::uint64_t Held(SignedClient& client, const std::string& name) {
    const Answer info = client.Get("/_dev/info");
    EXPECT_EQ(info.status, 200);
    return info.json.value(nlohmann::json::json_pointer("/reception/" + name), std::uint64_t{0});
}

struct HeldCase {
    const char* name;
    std::string sent;         // by each connection, which then stays open
    std::uint64_t bytesEach;  // what each request brings, head and body
    int connections;          // more than the budget holds together
    std::string held;         // what /_dev/info's "reception" counts them in
};

void PrintTo(const HeldCase& test, std::ostream* out) {
    *out << test.name;
}

const HeldCase kHeldCases[] = {
    {"HeadsStillComingIn",
     "GET /api/game/v1_2/data-store/set/?game_id=1&key=k&data=" + std::string(4'000'000, 'x'),
     4'000'000, 20, "waiting_head_bytes"},
    {"LargeRequestsBeingAnswered",
     "POST /_dev/faults HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
     "Content-Length: 4000000\r\n\r\n[",
     4'000'000, 10, "answering_bytes"},
};

class DevserverHeldRequests : public DevServerTest,
                              public ::testing::WithParamInterface<HeldCase> {};

TEST_P(DevserverHeldRequests, StayWithinTheirBudget) {
    const HeldCase& test = GetParam();
    const std::uint64_t most = Held(Client(), "most_" + test.held);
    ASSERT_LT(most, test.connections * test.bytesEach);
    OpenConnections connections;
    for (int i = 0; i < test.connections; ++i) {
        const int sock = connections.Open(Server().Port());
        ASSERT_GE(sock, 0);
        SendAll(sock, test.sent);
    }
    const std::uint64_t held = Held(Client(), test.held);
    EXPECT_GT(held, 0u);
    EXPECT_LE(held, most);
    // Those past the budget are refused at once; the others wait for the rest.
    int refused = 0;
    for (const int sock : connections.All()) {
        const std::string answer = AnsweredSoFar(sock, std::chrono::milliseconds(100));
        if (!answer.empty()) {
            EXPECT_TRUE(answer.starts_with("HTTP/1.1 503 ")) << answer.substr(0, 300);
            EXPECT_NE(answer.find("try again"), std::string::npos) << answer;
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, test.connections);
    EXPECT_EQ(Call("time", "").Success(), "true");
}

INSTANTIATE_TEST_SUITE_P(Budgets, DevserverHeldRequests, ::testing::ValuesIn(kHeldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevServerTest, EachLoggedRequestIsKeptToItsBudget) {
    // A hundred parameters, the game's and the signature among them: a query of 1.9 MB.
    std::string args;
    for (int i = 0; i < 98; ++i) {
        args += "&k" + std::to_string(i) + "=" + std::string(19'400, 'v');
    }
    const Answer answer = Call("time", args);
    ASSERT_TRUE(answer.Received());
    EXPECT_EQ(answer.Success(), "true");
    ASSERT_EQ(Call("time", "").Success(), "true");

    const nlohmann::json requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    const nlohmann::json& large = requests[0];
    EXPECT_GT(large.value("omittedBytes", std::uint64_t{0}), 1'800'000u);
    EXPECT_LT(large.dump().size(), 96u * 1024);
    EXPECT_TRUE(
        large["target"].get<std::string>().starts_with("/api/game/v1_2/time/?game_id=1&k0="));
    EXPECT_FALSE(requests[1].contains("omittedBytes")) << requests[1].dump();
    const nlohmann::json log = Client().Get("/_dev/info").json["request_log"];
    EXPECT_LE(log["bytes"].get<std::uint64_t>(), 2u * 96 * 1024);
}

TEST_F(DevServerTest, QueuedFaultsAreKeptWithinTheirBudget) {
    const std::string fault = R"({"count": 1000, "body": ")" + std::string(3'000'000, 'x') + "\"}";
    int queued = 0;
    Answer refused;
    while (queued < 30) {
        const Answer answer = Client().Post("/_dev/faults", fault);
        if (answer.status != 200) {
            refused = answer;
            break;
        }
        ++queued;
    }
    EXPECT_GT(queued, 5);
    EXPECT_EQ(refused.status, 400) << refused.body;
    EXPECT_NE(refused.json.value("error", "").find("bytes"), std::string::npos) << refused.body;
    nlohmann::json listing = Client().Get("/_dev/faults").json;
    EXPECT_LE(listing.value("bytes", 0u), listing.value("most_bytes", 0u));
    EXPECT_GE(listing.value("bytes", 0u), queued * 3'000'000u);
}

TEST_F(DevServerTest, AHugeBodyIsRefusedBeforeItIsRead) {
    constexpr std::uint64_t kAnnounced = 600 * kMiB;
    constexpr std::uint64_t kSent = 200 * kMiB;
    const int sock = ConnectTo(Server().Port());
    ASSERT_GE(sock, 0);
    const std::string head =
        "POST /_dev/faults HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/json\r\nContent-Length: " +
        std::to_string(kAnnounced) + "\r\n\r\n";
    ASSERT_EQ(send(sock, head.data(), head.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(head.size()));
    // The body streams in while the answer is read, as a client that does not wait would send it.
    std::thread sender([sock] {
        const std::string block(kMiB, '[');
        for (std::uint64_t sent = 0; sent < kSent; sent += block.size()) {
            if (send(sock, block.data(), block.size(), MSG_NOSIGNAL) <= 0) {
                return;
            }
        }
    });
    std::string answer;
    char buffer[4096];
    ssize_t got;
    while (answer.find("\r\n\r\n") == std::string::npos &&
           (got = recv(sock, buffer, sizeof buffer, 0)) > 0) {
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    shutdown(sock, SHUT_RDWR);
    sender.join();
    close(sock);

    EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer;
    EXPECT_LT(StatusBytes(Server().Pid(), "VmHWM"), 100 * kMiB);
    EXPECT_EQ(Client().Get("/_dev/faults").json["pending"], 0);
    EXPECT_EQ(Call("time", "").Success(), "true");
}

TEST_F(DevServerTest, ABodyJustOverTheLimitIsRefusedWithItsReason) {
    const std::string fault = R"({"count": 1, "body": ")";
    const std::string body = fault + std::string(4 * kMiB + 1 - fault.size() - 2, 'x') + "\"}";
    const Answer refused = Client().Post("/_dev/faults", body);
    ASSERT_TRUE(refused.Received());
    EXPECT_EQ(refused.status, 413) << refused.body.substr(0, 300);
    EXPECT_NE(refused.json.value("error", "").find("larger than"), std::string::npos)
        << refused.body.substr(0, 300);
    // A body within the limit is taken.
    const Answer taken = Client().Post("/_dev/faults", fault + std::string(kMiB, 'x') + "\"}");
    EXPECT_EQ(taken.status, 200) << taken.body.substr(0, 300);
}

TEST_F(DevServerTest, ALargeListingComesInPages) {
    constexpr std::size_t kRequests = 1100;
    for (std::size_t i = 0; i < kRequests; ++i) {
        ASSERT_EQ(Call("time", "").Success(), "true");
    }
    std::uint64_t since = 0;
    std::size_t listed = 0;
    int pages = 0;
    for (;;) {
        const Answer page =
            Client().Get("/_dev/requests?since=" + std::to_string(since) + "&limit=100000");
        ASSERT_EQ(page.status, 200);
        ++pages;
        ASSERT_LE(page.json["requests"].size(), 1000u);
        for (const nlohmann::json& entry : page.json["requests"]) {
            ASSERT_EQ(entry["number"], since + 1);
            since = entry["number"];
            ++listed;
        }
        if (page.json["next_since"].is_null()) {
            break;
        }
        ASSERT_EQ(page.json["next_since"], since);
    }
    EXPECT_EQ(listed, kRequests);
    EXPECT_EQ(pages, 2);
}

}  // namespace
}  // namespace devserver_test
