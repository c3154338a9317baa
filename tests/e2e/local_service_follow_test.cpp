// The local module finds its local service wherever that listens on this
// machine, with no rebuild: another program holds the port the module is built
// for, the service started without --port takes a free one and writes where,
// and kestrove-host plays the demo through the module against it, every answer
// a success. The release module holds none of the code that reads where.
// Each test has a state folder of its own (XDG_STATE_HOME).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/devserver_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/private_user_state.h"

namespace e2e {
namespace {

using test_support::ReadFile;

const std::string kTestPort = std::to_string(KESTROVE_TEST_PORT);

test_support::ProgramRun PlayWithLocalModule(const std::string& game,
                                             const std::vector<std::string>& options) {
    const test_support::ScratchDirectory folder;
    std::vector<std::string> args = {KESTROVE_HOST_PROGRAM, "--module", KESTROVE_E2E_MODULE_PATH,
                                     "--sleep-limit", "100"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(game);
    return test_support::RunProgram(args, folder.path());
}

TEST(LocalServiceFollowed, FromThePortItWasBuiltForToAFreeOne) {
    const test_support::PrivateUserState userState;
    test_support::LoopbackServer::Options onTheTestPort;
    onTheTestPort.port = KESTROVE_TEST_PORT;
    const test_support::LoopbackServer holder(onTheTestPort);
    test_support::DevserverProcess server(
        KESTROVE_DEVSERVER_PROGRAM,
        {"--memory", "--seed", KESTROVE_DEMO_SEED, "--try-port", kTestPort});
    ASSERT_NE(server.Port(), KESTROVE_TEST_PORT);
    EXPECT_EQ(ReadFile(userState.AddressFile(KESTROVE_TEST_PORT).string()),
              server.BaseUrl() + "\n");

    const std::string examples = std::string(KESTROVE_SOURCE_DIR) + "/examples/";
    const test_support::ProgramRun run = PlayWithLocalModule(examples + "demo.game", {});
    EXPECT_EQ(run.out, ReadFile(examples + "demo.expected")) << run.err;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(holder.RequestCount(), 0u);

    EXPECT_EQ(server.Stop(SIGTERM), 0);
    EXPECT_FALSE(std::filesystem::exists(userState.AddressFile(KESTROVE_TEST_PORT)));
}

// An address of another machine in the file is not followed: the module says
// so, and the service on the port it was built for answers.
TEST(LocalServiceFollowed, NotToAnotherMachine) {
    const test_support::PrivateUserState userState;
    const test_support::DevserverProcess server(KESTROVE_DEVSERVER_PROGRAM, KESTROVE_DEMO_SEED,
                                                KESTROVE_TEST_PORT);
    userState.WriteAddressFile(KESTROVE_TEST_PORT, "http://0.0.0.0:1\n");
    const test_support::ScratchDirectory folder;
    const std::string game = folder.Write("clock.game", R"(property "Game ID" "1"
property "Private Key" "demo-private-key"
create
on 30
    expr 2
end
action 37
wait 30
)");
    const test_support::ProgramRun run = PlayWithLocalModule(game, {"--trace=warnings"});
    const std::u8string file = userState.AddressFile(KESTROVE_TEST_PORT).u8string();
    EXPECT_EQ(run.out,
              "{\"trace\": \"KestroveGameAPI: a local build, for developing a game: it talks to "
              "a local service, not the public Kestrove service; install the release build "
              "before you build the game for players.\\n\"}\n"
              "{\"trace\": \"KestroveGameAPI: the local service's address file " +
                  std::string(file.begin(), file.end()) +
                  " is ignored: its host 0.0.0.0 is not this machine's (127.x.y.z, [::1] or "
                  "localhost); requests go to http://127.0.0.1:" +
                  kTestPort +
                  "\\n\"}\n"
                  "{\"generated\": 30}\n"
                  "{\"generated\": 31}\n"
                  "{\"condition\": 30, \"result\": true}\n"
                  "{\"expr\": 2, \"args\": [], \"value\": \"true\"}\n")
        << run.err;
}

// The release module is compiled without the reading: neither the words of
// its trace line nor the setting that names the folder are in it, as they
// are in a local build.
TEST(ReleaseModule, HoldsNothingThatReadsTheAddressFile) {
    const std::string release = ReadFile(KESTROVE_RELEASE_MODULE_PATH);
    const std::string local = ReadFile(KESTROVE_E2E_MODULE_PATH);
    ASSERT_FALSE(release.empty());
    for (const char* mark : {"XDG_STATE_HOME", "local-service-", "the local service's address"}) {
        EXPECT_NE(local.find(mark), std::string::npos) << mark;
        EXPECT_EQ(release.find(mark), std::string::npos) << mark;
    }
}

}  // namespace
}  // namespace e2e
