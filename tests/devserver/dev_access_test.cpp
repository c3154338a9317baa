// A web page in the developer's browser is hostile input: the developer
// endpoints answer only requests that name the service in their Host field,
// come from none or the service's own origin, and (for changes) declare a
// JSON body; every answer under /_dev/ forbids framing and sniffing. The API
// answers whatever Host the module sends.
#include <httplib.h>

#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

constexpr const char* kOwnHost = "127.0.0.1:PORT";
constexpr const char* kOwnOrigin = "http://127.0.0.1:PORT";
constexpr const char* kJson = "application/json";

struct AccessCase {
    const char* name;
    const char* method;
    const char* path;
    const char* host;         // PORT stands for the server's port; "" sends none
    const char* origin;       // "" sends none
    const char* contentType;  // "" sends none
    const char* body;
    int status;
    const char* why;  // a text the refusal's "error" holds; "" for an admitted request
};

const AccessCase kAccessCases[] = {
    // The names the service answers to, with and without the port.
    {"StoreByAddress", "GET", "/_dev/store", kOwnHost, "", "", "", 200, ""},
    {"StoreByLocalhost", "GET", "/_dev/store", "localhost:PORT", "", "", "", 200, ""},
    {"StoreByNameWithoutPort", "GET", "/_dev/store", "LocalHost", "", "", "", 200, ""},
    {"StoreByV6Loopback", "GET", "/_dev/store", "[::1]:PORT", "", "", "", 200, ""},
    {"StoreWithoutHost", "GET", "/_dev/store", "", "", "", "", 200, ""},
    {"DashboardByAddress", "GET", "/_dev/", kOwnHost, "", "", "", 200, ""},
    // A page whose name came to resolve to this machine.
    {"StoreByForeignHost", "GET", "/_dev/store", "attacker.example", "", "", "", 403, "Host"},
    {"StoreByForeignHostAndPort", "GET", "/_dev/store", "attacker.example:PORT", "", "", "", 403,
     "Host"},
    {"DashboardByForeignHost", "GET", "/_dev/", "attacker.example:PORT", "", "", "", 403, "Host"},
    {"RequestsByForeignHost", "GET", "/_dev/requests", "attacker.example", "", "", "", 403, "Host"},
    {"ResetByForeignHost", "POST", "/_dev/reset", "attacker.example:PORT",
     "http://attacker.example:PORT", kJson, "", 403, "Host"},
    {"MalformedHost", "GET", "/_dev/store", "127.0.0.1:x", "", "", "", 403, "Host"},
    // Pages of other origins, the service's own address on another port among them.
    {"ResetFromOtherSite", "POST", "/_dev/reset", kOwnHost, "http://attacker.example", kJson, "",
     403, "attacker.example"},
    {"ResetFromOtherPort", "POST", "/_dev/reset", kOwnHost, "http://127.0.0.1:1", kJson, "", 403,
     "http://127.0.0.1:1"},
    {"ResetFromOtherName", "POST", "/_dev/reset", kOwnHost, "http://localhost:PORT", kJson, "", 403,
     "localhost"},
    {"ResetFromOtherScheme", "POST", "/_dev/reset", kOwnHost, "https://127.0.0.1:PORT", kJson, "",
     403, "https://"},
    {"ResetFromOpaqueOrigin", "POST", "/_dev/reset", kOwnHost, "null", kJson, "", 403, "null"},
    {"FaultsFromOtherSite", "POST", "/_dev/faults", kOwnHost, "http://attacker.example", kJson,
     R"({"count": 1000, "close": true})", 403, "attacker.example"},
    {"StoreFromOtherSite", "GET", "/_dev/store", kOwnHost, "http://attacker.example", "", "", 403,
     "attacker.example"},
    // Bodies that a form or a script of another site may send unasked.
    {"ResetAsText", "POST", "/_dev/reset", kOwnHost, kOwnOrigin, "text/plain", "", 415,
     "text/plain"},
    {"ResetAsForm", "POST", "/_dev/reset", kOwnHost, "", "application/x-www-form-urlencoded", "a=b",
     415, "application/json"},
    {"ResetAsMultipart", "POST", "/_dev/reset", kOwnHost, "", "multipart/form-data; boundary=x",
     "--x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nb\r\n--x--\r\n", 415,
     "application/json"},
    {"ResetUndeclared", "POST", "/_dev/reset", kOwnHost, "", "", "", 415, "no Content-Type"},
    {"FaultsAsText", "POST", "/_dev/faults", kOwnHost, kOwnOrigin, "text/plain",
     R"({"count": 1000, "close": true})", 415, "application/json"},
    {"ClockAsText", "POST", "/_dev/clock", kOwnHost, "", "text/plain",
     R"({"offset_seconds": 86400})", 415, "application/json"},
    {"DropFaultsUndeclared", "DELETE", "/_dev/faults", kOwnHost, "", "", "", 415,
     "no Content-Type"},
    // The service's own pages, and tools that send no Origin.
    {"ResetFromOwnPage", "POST", "/_dev/reset", kOwnHost, kOwnOrigin, kJson, "", 200, ""},
    {"ResetFromOwnPageByName", "POST", "/_dev/reset", "localhost:PORT", "http://localhost:PORT",
     kJson, "", 200, ""},
    {"FaultsFromATool", "POST", "/_dev/faults", kOwnHost, "", "Application/JSON; charset=utf-8",
     R"({"count": 2})", 200, ""},
    {"ClockFromOwnPage", "POST", "/_dev/clock", kOwnHost, kOwnOrigin, kJson,
     R"({"offset_seconds": 86400})", 200, ""},
    {"DropFaultsFromOwnPage", "DELETE", "/_dev/faults", kOwnHost, kOwnOrigin, kJson, "", 200, ""},
};

void PrintTo(const AccessCase& access, std::ostream* out) {
    *out << access.name;
}

std::string RawRequest(const AccessCase& access, int port) {
    std::string request = std::string(access.method) + " " + access.path + " HTTP/1.1\r\n";
    if (*access.host) {
        request += "Host: " + WithPort(access.host, port) + "\r\n";
    }
    if (*access.origin) {
        request += "Origin: " + WithPort(access.origin, port) + "\r\n";
    }
    if (*access.contentType) {
        request += std::string("Content-Type: ") + access.contentType + "\r\n";
    }
    const std::string body = access.body;
    if (access.method != std::string("GET")) {
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return request + "Connection: close\r\n\r\n" + body;
}

// The status, header block and body of a raw answer.
struct RawAnswer {
    int status = 0;
    std::string head;
    std::string body;
};

RawAnswer Parse(const std::string& raw) {
    RawAnswer answer;
    const std::size_t end = raw.find("\r\n\r\n");
    if (!raw.starts_with("HTTP/1.1 ") || end == std::string::npos) {
        return answer;
    }
    answer.status = std::stoi(raw.substr(9, 3));
    answer.head = raw.substr(0, end);
    answer.body = raw.substr(end + 4);
    return answer;
}

class DevserverAccess : public DevServerTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(DevserverAccess, AdmitsOnlyTheServicesOwnPagesAndJsonChanges) {
    const AccessCase& access = GetParam();
    ASSERT_EQ(Call("data-store/set", "&key=greeting&data=changed").Success(), "true");
    const int port = Server().Port();

    const RawAnswer answer = Parse(Client().Exchange(RawRequest(access, port)));
    ASSERT_EQ(answer.status, access.status) << answer.head << "\n" << answer.body;
    EXPECT_NE(answer.head.find("\r\nX-Frame-Options: DENY"), std::string::npos) << answer.head;
    EXPECT_NE(answer.head.find("\r\nX-Content-Type-Options: nosniff"), std::string::npos);
    EXPECT_NE(answer.head.find("frame-ancestors 'none'"), std::string::npos) << answer.head;
    if (access.status == 200) {
        return;
    }
    const nlohmann::json refusal = nlohmann::json::parse(answer.body, nullptr, false);
    ASSERT_TRUE(refusal.is_object() && refusal.contains("error")) << answer.body;
    const std::string why = refusal["error"].get<std::string>();
    EXPECT_NE(why.find(WithPort(access.why, port)), std::string::npos) << why;
    EXPECT_EQ(answer.body.find("test-key"), std::string::npos) << answer.body;
    // Nothing changed, and the refusal was said on the console.
    EXPECT_EQ(Stored("greeting"), "changed");
    EXPECT_EQ(Client().Get("/_dev/faults").json["pending"], 0);
    EXPECT_EQ(Client().Get("/_dev/clock").json["offset_seconds"], 0);
    EXPECT_NE(Server().Output().find("refused " + std::string(access.method) + " " + access.path),
              std::string::npos)
        << Server().Output();
}

INSTANTIATE_TEST_SUITE_P(Requests, DevserverAccess, ::testing::ValuesIn(kAccessCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The API is the module's: it answers whatever Host its requests carry, since
// the module sends the one of the address it was built for, and an answer
// there needs the game's private key to sign the request.
TEST_F(DevServerTest, TheApiAnswersWhateverHostItIsSent) {
    const std::string target = Client().Sign("/api/game/v1_2/time/?game_id=1");
    for (const std::string host : {"attacker.example", "127.0.0.1", "devbox.lan:8080"}) {
        const RawAnswer answer = Parse(Client().Exchange(
            "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n"));
        EXPECT_EQ(answer.status, 200) << host;
        EXPECT_NE(answer.body.find(R"("success":"true")"), std::string::npos) << answer.body;
    }
}

// The names of --base-url and --host are the service's too; others are not.
TEST(DevserverAccessNames, IncludeTheBaseUrlAndTheListenedAddress) {
    DevServerProcess server({"--memory", "--seed", TestSeedPath(), "--host", "127.0.0.2",
                             "--base-url", "http://Devbox.Test:9000"});
    httplib::Client client("127.0.0.2", server.Port());
    const auto status = [&](const std::string& host) {
        const httplib::Result result = client.Get("/_dev/store", {{"Host", host}});
        return result ? result->status : 0;
    };
    const std::string port = ":" + std::to_string(server.Port());
    EXPECT_EQ(status("devbox.test:9000"), 200);
    EXPECT_EQ(status("DEVBOX.test"), 200);
    EXPECT_EQ(status("127.0.0.2" + port), 200);
    EXPECT_EQ(status("localhost" + port), 200);
    EXPECT_EQ(status("devbox.test.attacker.example"), 403);
    EXPECT_EQ(status("127.0.0.3" + port), 403);
}

}  // namespace
}  // namespace devserver_test
