// Where kestrove-devserver listens, said as it is: the address line and
// /_dev/info name the address itself, a wildcard address is called every
// address with the loopback URL to open, and an address that other machines
// can reach comes with a warning that the developer endpoints ask nobody who
// they are.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

#include <httplib.h>

#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

struct ListeningCase {
    const char* name;
    const char* host;       // --host
    const char* reachedAt;  // where the test reaches it
    const char* hostField;  // the Host it names, "PORT" standing for the port
    const char* line;       // the address line, a regular expression, PORT for the port
    const char* listening;  // /_dev/info's "listening"
    const char* openUrl;    // /_dev/info's "open_url"
    bool warned;            // whether other machines can reach it
};

const ListeningCase kListeningCases[] = {
    {"Loopback", "127.0.0.1", "127.0.0.1", "127.0.0.1:PORT",
     R"(kestrove-devserver listening on http://127\.0\.0\.1:PORT)", "http://127.0.0.1:PORT",
     "http://127.0.0.1:PORT", false},
    {"EveryAddress", "0.0.0.0", "127.0.0.1", "127.0.0.1:PORT",
     R"(kestrove-devserver listening on http://0\.0\.0\.0:PORT \(every address of this machine \(IPv4\); open http://127\.0\.0\.1:PORT on this machine\))",
     "http://0.0.0.0:PORT", "http://127.0.0.1:PORT", true},
    {"V6Loopback", "::1", "::1", "[::1]:PORT",
     R"(kestrove-devserver listening on http://\[::1\]:PORT)", "http://[::1]:PORT",
     "http://[::1]:PORT", false},
};

void PrintTo(const ListeningCase& listening, std::ostream* out) {
    *out << listening.name;
}

bool HasV6Loopback() {
    const int sock = socket(AF_INET6, SOCK_STREAM, 0);
    if (sock < 0) {
        return false;
    }
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(sock);
    return bound;
}

class DevserverListening : public ::testing::TestWithParam<ListeningCase> {};

TEST_P(DevserverListening, SaysWhereItListensAndWarnsWhenOthersCanReachIt) {
    const ListeningCase& listening = GetParam();
    if (std::string(listening.host) == "::1" && !HasV6Loopback()) {
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    }
    DevServerProcess server({"--memory", "--seed", TestSeedPath(), "--host", listening.host});
    const int port = server.Port();
    EXPECT_TRUE(std::regex_match(server.AddressLine(), std::regex(WithPort(listening.line, port))))
        << server.AddressLine();
    const bool warnedOnConsole =
        server.Output().find(
            "kestrove-devserver: warning: the dashboard and the developer "
            "endpoints (/_dev/) have no authentication") != std::string::npos;
    EXPECT_EQ(warnedOnConsole, listening.warned) << server.Output();

    httplib::Client client(listening.reachedAt, port);
    const httplib::Result info =
        client.Get("/_dev/info", {{"Host", WithPort(listening.hostField, port)}});
    ASSERT_TRUE(info) << httplib::to_string(info.error());
    ASSERT_EQ(info->status, 200) << info->body;
    const nlohmann::json facts = nlohmann::json::parse(info->body);
    EXPECT_EQ(facts["listening"], WithPort(listening.listening, port));
    EXPECT_EQ(facts["open_url"], WithPort(listening.openUrl, port));
    const std::string warning = facts["warning"].get<std::string>();
    EXPECT_EQ(warning.find("no authentication") != std::string::npos, listening.warned) << warning;
    EXPECT_EQ(warning.empty(), !listening.warned) << warning;
}

INSTANTIATE_TEST_SUITE_P(Hosts, DevserverListening, ::testing::ValuesIn(kListeningCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace devserver_test
