// The developer endpoints take bodies of a bounded size, refused before they
// are read, and list the request log in pages: neither a huge body nor a
// huge listing grows the server's memory with it.
#include <arpa/inet.h>
#include <netinet/in.h>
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
