// Without --port, a port that another program holds is no failed start: the
// server listens on a free port, says so, and writes where to this user's
// address file named after the address it was asked for, which local modules
// built for that address follow; it removes the file when it stops. It signs
// as the clients built for the asked address do. With --port, a taken port
// still fails the start, and nothing is written. Every test has a state folder
// of its own (XDG_STATE_HOME).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/devserver/devserver_process.h"
#include "tests/devserver/signed_client.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/private_user_state.h"

namespace devserver_test {
namespace {

using test_support::ReadFile;

class ListeningFallback : public ::testing::Test {
protected:
    test_support::PrivateUserState userState;
    // Another program on a port of 127.0.0.1.
    test_support::LoopbackServer holder;
};

TEST_F(ListeningFallback, ATakenPortIsLeftForAFreeOneThatTheAddressFileNames) {
    const int asked = holder.Port();
    const std::string askedUrl = "http://127.0.0.1:" + std::to_string(asked);
    DevServerProcess server(
        {"--memory", "--seed", TestSeedPath(), "--try-port", std::to_string(asked)});
    ASSERT_NE(server.Port(), asked);
    const std::string listened = server.BaseUrl();

    EXPECT_EQ(server.AddressLine(), "kestrove-devserver listening on " + listened +
                                        " (requests signed with " + askedUrl + ")");
    EXPECT_NE(
        server.Output().find("\nkestrove-devserver: port " + std::to_string(asked) +
                             " on 127.0.0.1 is in use: listening on " + listened +
                             " instead; local modules built for " + askedUrl + " follow it\n"),
        std::string::npos)
        << server.Output();
    EXPECT_EQ(ReadFile(userState.AddressFile(asked).string()), listened + "\n");

    // Clients built for the asked address sign with it.
    SignedClient client(server.Port(), "test-key", askedUrl);
    EXPECT_EQ(client.Call("time", "").Success(), "true");

    EXPECT_EQ(server.Stop(SIGTERM), 0);
    EXPECT_FALSE(std::filesystem::exists(userState.AddressFile(asked)));
}

TEST_F(ListeningFallback, AFileThatAnotherServerWroteSinceIsLeftToIt) {
    const int asked = holder.Port();
    DevServerProcess server(
        {"--memory", "--seed", TestSeedPath(), "--try-port", std::to_string(asked)});
    userState.WriteAddressFile(asked, "http://127.0.0.1:1\n");
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    EXPECT_EQ(ReadFile(userState.AddressFile(asked).string()), "http://127.0.0.1:1\n");
}

// A server that ended without its stop (a hard kill) left its file; the next
// one on the asked address removes it, or local modules would follow it.
TEST_F(ListeningFallback, OnTheAskedAddressAStaleFileIsRemoved) {
    int free = 0;
    {
        const test_support::LoopbackServer probe;
        free = probe.Port();
    }
    userState.WriteAddressFile(free, "http://127.0.0.1:1\n");
    DevServerProcess server(
        {"--memory", "--seed", TestSeedPath(), "--try-port", std::to_string(free)});
    ASSERT_EQ(server.Port(), free);
    EXPECT_EQ(server.Output().find("in use"), std::string::npos) << server.Output();
    EXPECT_FALSE(std::filesystem::exists(userState.AddressFile(free)));
}

TEST_F(ListeningFallback, AnExplicitPortThatIsTakenFailsAndWritesNothing) {
    const std::string port = std::to_string(holder.Port());
    const test_support::ProgramRun run = RunDevServerToEnd(
        {"--memory", "--seed", TestSeedPath(), "--port", port}, std::chrono::seconds(20));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kestrove-devserver: port " + port +
                           " on 127.0.0.1 is in use; stop the program that listens there, or "
                           "give another port with --port (0 picks a free one)\n");
    EXPECT_FALSE(std::filesystem::exists(userState.Folder()));
}

TEST_F(ListeningFallback, TheTriedPortAndAnExplicitOneExcludeEachOther) {
    const test_support::ProgramRun run =
        RunDevServerToEnd({"--memory", "--port", "0", "--try-port", "8080"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--try-port"), std::string::npos) << run.err;
}

// A script that starts the server learns where it listens from the file it
// names, once the server listens; the file goes with the server.
TEST_F(ListeningFallback, TheAddressFileGivenIsKeptWhileServing) {
    const test_support::ScratchDirectory folder;
    const std::string file = folder.path() + "/address.txt";
    DevServerProcess server({"--memory", "--seed", TestSeedPath(), "--address-file", file});
    EXPECT_EQ(ReadFile(file), server.BaseUrl() + "\n");
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace devserver_test
