// kestrove-devserver's command line: options, the address line, and a clean
// stop on SIGINT and SIGTERM.
#include <signal.h>

#include <regex>

#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

TEST(DevServerCommandLine, HelpDescribesTheOptions) {
    std::string output;
    EXPECT_EQ(RunDevServerToEnd({"--help"}, output), 0);
    for (const char* option : {"--host", "--port", "--db", "--memory", "--seed", "--base-url"}) {
        EXPECT_NE(output.find(option), std::string::npos) << option;
    }
}

TEST(DevServerCommandLine, BadCommandLinesAreRejected) {
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "70000"}, {"--port", "http"}, {"--port"}, {"--memory", "--db", "x.sqlite"},
        {"--frobnicate"},
    };
    for (const auto& args : cases) {
        std::string output;
        EXPECT_EQ(RunDevServerToEnd(args, output), 2) << args[0];
    }
}

TEST(DevServerCommandLine, UnusableSeedsStopTheStart) {
    const std::string missing = "/nonexistent/seed.json";
    std::string output;
    EXPECT_EQ(RunDevServerToEnd({"--memory", "--port", "0", "--seed", missing}, output), 1);
    EXPECT_EQ(output, "");
}

TEST(DevServerCommandLine, PrintsOneAddressLineOnLoopback) {
    DevServerProcess server({"--memory", "--seed", TestSeedPath()});
    EXPECT_TRUE(
        std::regex_match(server.AddressLine(), std::regex("kestrove-devserver listening on "
                                                          "http://127\\.0\\.0\\.1:[1-9][0-9]*")))
        << server.AddressLine();
    EXPECT_GT(server.Port(), 0);
    // Stopped at once, before it has served anything.
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

class DevserverStopSignal : public ::testing::TestWithParam<int> {};

TEST_P(DevserverStopSignal, StopsCleanly) {
    DevServerProcess server({"--memory", "--seed", TestSeedPath()});
    SignedClient client(server.Port(), "test-key", server.BaseUrl());
    ASSERT_EQ(client.Call("time", "").Success(), "true");
    EXPECT_EQ(server.Stop(GetParam()), 0);
}

TEST_P(DevserverStopSignal, CutsDelaysShort) {
    DevServerProcess server({"--memory"});
    SignedClient client(server.Port(), "test-key", server.BaseUrl());
    ASSERT_EQ(client.Post("/_dev/faults", R"({"delay_ms": 600000})").status, 200);
    std::thread waiting([&] { client.Call("time", ""); });
    // Stop only once the delayed request is being held.
    while (client.Get("/_dev/faults").json["pending"] != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(server.Stop(GetParam()), 0);
    waiting.join();
}

INSTANTIATE_TEST_SUITE_P(Signals, DevserverStopSignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "Int" : "Term"; });

}  // namespace
}  // namespace devserver_test
