// kestrove-devserver's command line: options, the address line, and a clean
// stop on SIGINT and SIGTERM.
#include <signal.h>

#include <filesystem>
#include <regex>

#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

TEST(DevServerCommandLine, HelpDescribesTheOptions) {
    const test_support::ProgramRun run = RunDevServerToEnd({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--host", "--port", "--db", "--memory", "--seed", "--reseed",
                               "--base-url", "--quiet", "--version", "--tls-cert", "--tls-key"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
    // The guide, where a game maker with the developer kit finds it and where the sources hold it.
    EXPECT_NE(run.out.find("docs\\devserver.md in the developer kit"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("tools/devserver/README.md in the sources"), std::string::npos)
        << run.out;
}

TEST(DevServerCommandLine, BadCommandLinesAreRejected) {
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "70000"},
        {"--port", "http"},
        {"--port"},
        {"--frobnicate"},
        {"--reseed"},
        {"--port=-1"},
        // TLS needs both files, and files that are there.
        {"--memory", "--tls-cert", TestSeedPath()},
        {"--memory", "--tls-key", TestSeedPath()},
        {"--memory", "--tls-cert", "missing.pem", "--tls-key", "missing-key.pem"},
    };
    for (const auto& args : cases) {
        const test_support::ProgramRun run = RunDevServerToEnd(args, std::chrono::seconds(20));
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_NE(run.err, "") << args[0];
    }
}

TEST(DevServerCommandLine, VersionIsTheProjects) {
    const test_support::ProgramRun run = RunDevServerToEnd({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("kestrove-devserver ") + KESTROVE_VERSION + "\n");
}

TEST(DevServerCommandLine, OptionsTakeTheirValueAfterAnEqualsSign) {
    DevServerProcess server({"--port=0", "--memory", "--seed=" + std::string(TestSeedPath())});
    SignedClient client(server.Port(), "test-key", server.BaseUrl());
    EXPECT_EQ(client.Call("time", "").Success(), "true");
}

struct StoreChoice {
    std::string name;
    std::vector<std::string> args;  // SEED is the test seed, OTHER_SEED a seed of another key
    std::string store;              // the store file made, or "" for a store in memory
    std::string key;                // the private key of the seed that was loaded
};

// start-local-service.cmd gives its own --db and --seed, then the user's options: the
// last --db or --seed given counts, and of --db and --memory whichever comes last.
TEST(DevServerCommandLine, TheLastStoreAndSeedGivenCount) {
    const test_support::ScratchDirectory folder;
    const std::string otherSeed =
        folder.Write("other-seed.json",
                     R"({"games": [{"id": 1, "name": "Other", "private_key": "other-key"}]})");
    const std::vector<std::string> script = {"--db", "script.sqlite", "--seed", "SEED"};
    const auto after = [&](std::vector<std::string> user) {
        user.insert(user.begin(), script.begin(), script.end());
        return user;
    };
    const std::vector<StoreChoice> choices = {
        {"the script's own", script, "script.sqlite", "test-key"},
        {"a seed of the user's", after({"--seed", "OTHER_SEED"}), "script.sqlite", "other-key"},
        {"a store of the user's", after({"--db", "mine.sqlite"}), "mine.sqlite", "test-key"},
        {"the user's store in memory", after({"--memory"}), "", "test-key"},
        {"a store file after --memory",
         {"--memory", "--db", "mine.sqlite", "--seed", "SEED"},
         "mine.sqlite",
         "test-key"},
    };
    for (const StoreChoice& choice : choices) {
        SCOPED_TRACE(choice.name);
        std::vector<std::string> args = choice.args;
        for (std::string& arg : args) {
            if (arg == "SEED" || arg == "OTHER_SEED") {
                arg = arg == "SEED" ? TestSeedPath() : otherSeed;
            } else if (arg.ends_with(".sqlite")) {
                arg = (std::filesystem::path(folder.path()) / arg).string();
            }
        }
        DevServerProcess server(args);
        std::vector<std::string> stores;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            if (entry.path().extension() == ".sqlite") {
                stores.push_back(entry.path().filename().string());
            }
        }
        EXPECT_EQ(stores, choice.store.empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{choice.store});
        SignedClient client(server.Port(), choice.key, server.BaseUrl());
        EXPECT_EQ(client.Call("time", "").Success(), "true");
        EXPECT_EQ(server.Stop(SIGTERM), 0);
        for (const std::string& store : stores) {
            std::filesystem::remove(std::filesystem::path(folder.path()) / store);
        }
    }
}

TEST(DevServerCommandLine, UnusableSeedsStopTheStart) {
    const std::string missing = "/nonexistent/seed.json";
    const test_support::ProgramRun run =
        RunDevServerToEnd({"--memory", "--port", "0", "--seed", missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
}

TEST(DevServerCommandLine, ATakenPortIsRefused) {
    DevServerProcess first({"--memory", "--seed", TestSeedPath()});
    const std::string port = std::to_string(first.Port());
    // Today's failure was a second server that listened as well, so give it
    // a short guard: a server still running after it fails the test.
    const test_support::ProgramRun second = RunDevServerToEnd(
        {"--memory", "--seed", TestSeedPath(), "--port", port}, std::chrono::seconds(10));
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("port " + port + " on 127.0.0.1 is in use"), std::string::npos)
        << second.err;
    EXPECT_EQ(second.out, "");
    // The first one still serves.
    SignedClient client(first.Port(), "test-key", first.BaseUrl());
    EXPECT_EQ(client.Call("time", "").Success(), "true");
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
