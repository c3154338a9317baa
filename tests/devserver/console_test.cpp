// kestrove-devserver's console: a line per request with its time, resource,
// player, verdict and success or message; never the player's token, in any
// of the forms a query may carry it; nothing that can drive a terminal; off
// with --quiet; and a console that nobody reads never holds the service up.
#include <signal.h>

#include <regex>
#include <sstream>

#include "tests/devserver/devserver_fixture.h"
#include "tests/support/devserver_process.h"

namespace devserver_test {
namespace {

using nlohmann::json;

// A token with reserved, blank and non-ASCII characters, as a real one may hold.
const std::string kToken = "p&ss=w\xC3\xB6rd/+%?#\xE2\x82\xAC ~";
const std::string kName = "R\xC3\xA9mi";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Percent-encodes every byte but letters and digits, in lower or upper case.
std::string PercentEncode(std::string_view text, bool lowercase) {
    const char* digits = lowercase ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 15];
        }
    }
    return encoded;
}

TEST(DevserverConsole, ShowsEachRequestButNeverTheToken) {
    test_support::ScratchDirectory files;
    const json seed = {
        {"games", {{{"id", 1}, {"private_key", "console-key"}}}},
        {"users",
         {{{"id", 1}, {"username", kName}, {"token", kToken}},
          {{"id", 2}, {"username", "Mal\x1b[31mlory"}, {"token", "m"}},
          // U+009B, the one-character CSI of terminals that honour C1 controls.
          {{"id", 3},
           {"username",
            "Eve\xC2\x9B"
            "2J"},
           {"token", "e"}}}},
        {"tables", {{{"id", 1}, {"game_id", 1}, {"name", "Main"}, {"primary", true}}}},
    };
    DevServerProcess server({"--memory", "--seed", files.Write("seed.json", seed.dump())});
    SignedClient client(server.Port(), "console-key", server.BaseUrl());

    // The token as the extension sends it, percent-encoded in lower case, and wrong.
    const std::string name = "&username=" + FormEncode(kName);
    ASSERT_EQ(client.Call("users/auth", name + "&user_token=" + FormEncode(kToken)).Success(),
              "true");
    ASSERT_EQ(
        client.Call("sessions/open", name + "&user_token=" + PercentEncode(kToken, true)).Success(),
        "true");
    ASSERT_EQ(client.Call("users/auth", name + "&user_token=wrong").Success(), "false");
    ASSERT_EQ(client
                  .Call("scores/add", "&username=" + FormEncode("Mal\x1b[31mlory") +
                                          "&user_token=m&score=1&sort=1")
                  .Success(),
              "true");
    ASSERT_EQ(client
                  .Get("/api/game/v1_2/time/?game_id=1&user_token=" + FormEncode(kToken) +
                       "&signature=0123456789abcdef0123456789abcdef")
                  .Success(),
              "false");
    ASSERT_EQ(client
                  .Call("scores/add", "&username=" +
                                          FormEncode("Eve\xC2\x9B"
                                                     "2J") +
                                          "&user_token=e&score=1&sort=1")
                  .Success(),
              "true");
    // A Host the developer endpoints refuse, which their refusal's line names.
    ASSERT_EQ(client.Get("/_dev/info", {{"Host", "evil\x9B\xC2\x9B.example"}}).status, 403);
    const json requests = client.Get("/_dev/requests").json["requests"];
    EXPECT_EQ(server.Stop(SIGTERM), 0);

    const std::vector<std::string> lines = Lines(server.Output());
    // The address and the page to open, a line per request, and the stop.
    ASSERT_EQ(lines.size(), 2u + 7u + 1u) << server.Output();
    EXPECT_EQ(lines.back(), "kestrove-devserver: stopped; the store in memory is gone");
    const std::string clock = "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] ";
    const std::pair<int, std::string> expected[] = {
        {2, "#1 users/auth player R\xC3\xA9mi, signature valid -> success"},
        {3, "#2 sessions/open player R\xC3\xA9mi, signature valid -> success"},
        {4,
         "#3 users/auth player R\xC3\xA9mi, signature valid -> refused: No such user with "
         "the credentials passed in could be found. (the player \"R\xC3\xA9mi\", user 1, is in "
         "the store, but the token sent is not theirs; the dashboard shows their token when "
         "asked)"},
        {5, "#4 scores/add player Mal\\x1b[31mlory, signature valid -> success"},
        {6,
         "#5 time, signature invalid (the address is the one this server signs with, so the "
         "private key most likely differs from game 1's) -> refused: The signature you entered "
         "for the request is invalid."},
        {7, "#6 scores/add player Eve\\u009b2J, signature valid -> success"},
    };
    for (const auto& [index, text] : expected) {
        EXPECT_TRUE(std::regex_match(lines[index].substr(0, 9), std::regex(clock))) << lines[index];
        EXPECT_EQ(lines[index].substr(9), text);
    }

    // Neither the console nor what the log shows people holds the token, or a
    // piece of it, in any form.
    const std::string shown = server.Output() + [&] {
        std::string texts;
        for (const json& request : requests) {
            EXPECT_EQ(request["arguments"]["user_token"], "****") << request.dump();
            texts += request["arguments"].dump() + request["signature_hint"].dump() +
                     request["explanation"].dump() + request["player"].get<std::string>();
        }
        return texts;
    }();
    for (const std::string& form :
         {kToken, FormEncode(kToken), PercentEncode(kToken, true), PercentEncode(kToken, false),
          json(kToken).dump(), std::string("w\xC3\xB6rd"), std::string("p&ss")}) {
        EXPECT_EQ(shown.find(form), std::string::npos) << form;
    }
    EXPECT_EQ(server.Output().find('\x1b'), std::string::npos);
    // Nor a C1 control, neither in UTF-8 nor as a byte of its own.
    EXPECT_EQ(server.Output().find('\x9B'), std::string::npos);
    EXPECT_NE(lines[8].find("evil\\x9b\\u009b.example"), std::string::npos) << lines[8];
}

TEST(DevserverConsole, QuietPrintsNoRequestLines) {
    DevServerProcess server({"--memory", "--seed", TestSeedPath(), "--quiet"});
    SignedClient client(server.Port(), "test-key", server.BaseUrl());
    ASSERT_EQ(client.Call("time", "").Success(), "true");
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    EXPECT_EQ(Lines(server.Output()).size(), 3u) << server.Output();  // address, page, stop
}

TEST(DevserverConsole, AConsoleNobodyReadsDoesNotHoldTheServiceUp) {
    // This server's output is a pipe that is never read: it fills after some
    // hundred lines, and the service must go on answering.
    test_support::DevserverProcess server(DevServerBinary(),
                                          {"--port", "0", "--memory", "--seed", TestSeedPath()});
    SignedClient client(server.Port(), "test-key", server.BaseUrl());
    client.SetReadTimeout(std::chrono::seconds(20));
    int answered = 0;
    while (answered < 3000 && client.Call("time", "").Success() == "true") {
        ++answered;
    }
    EXPECT_EQ(answered, 3000);
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

}  // namespace
}  // namespace devserver_test
