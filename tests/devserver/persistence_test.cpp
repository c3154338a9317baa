// With --db the store lives in a file: what one run stores, the next finds,
// and the seed is loaded only into a new store.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/devserver/devserver_fixture.h"
#include "tests/support/child_process.h"

namespace devserver_test {
namespace {

// Gives each test a new folder and a store path inside it, so a test may start several servers one
// after another on the same file and see what an earlier run left there, while no test sees
// another's store. The server makes the file itself; the fixture only names it.
class DevserverPersistence : public DevServerTest {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/kestrove-devserver-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        database_ = (directory_ / "store.sqlite").string();
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::filesystem::path directory_;
    std::string database_;
};

// Changes the store in four ways in a first run, then reads it back in two more runs. The stops
// check that SIGTERM and SIGINT both end the server with status 0.
TEST_F(DevserverPersistence, StoredDataSurvivesARestart) {
    Start({"--db", database_, "--seed", TestSeedPath()});
    ASSERT_TRUE(std::filesystem::exists(database_));
    ASSERT_EQ(Call("data-store/set", "&key=kept&data=across+runs").Success(), "true");
    // The seed's counter is 10, so adding 1 stores 11. A second load of the seed would show as 10
    // again.
    ASSERT_EQ(Call("data-store/update", "&key=counter&value=1&operation=add").Success(), "true");
    ASSERT_EQ(Call("scores/add", std::string(kAlice) + "&score=saved&sort=1000").Success(), "true");
    ASSERT_EQ(Call("trophies/add-achieved", std::string(kAlice) + "&trophy_id=101").Success(),
              "true");
    EXPECT_EQ(Server().Stop(SIGTERM), 0);

    // The same seed again: it must not be loaded over the stored data.
    Start({"--db", database_, "--seed", TestSeedPath()});
    EXPECT_EQ(Stored("kept"), "across runs");
    EXPECT_EQ(Stored("counter"), "11");
    const Answer scores = Call("scores", "&limit=100");
    // The seed's five scores and the one added in the first run. That one comes first in the list
    // because of its sort of 1000.
    ASSERT_EQ(scores.Response()["scores"].size(), 6u);
    EXPECT_EQ(scores.Response()["scores"][0]["score"], "saved");
    const Answer trophies = Call("trophies", std::string(kAlice) + "&achieved=true");
    EXPECT_EQ(trophies.Response()["trophies"].size(), 2u);
    EXPECT_EQ(Server().Stop(SIGINT), 0);

    // Without a seed the file alone serves.
    Start({"--db", database_});
    EXPECT_EQ(Stored("kept"), "across runs");
}

TEST_F(DevserverPersistence, TheConsoleSaysWhenAStoreIsMadeAndWhereItIsKept) {
    const std::string made = "kestrove-devserver: made a new store in " + database_ + "\n";
    const std::string kept = "kestrove-devserver: stopped; the store is kept in " + database_;
    Start({"--db", database_, "--seed", TestSeedPath()});
    EXPECT_NE(Server().Output().find(made), std::string::npos) << Server().Output();
    EXPECT_EQ(Server().Stop(SIGTERM), 0);
    // This line is printed as the server ends, so the output has to be read after Stop.
    EXPECT_NE(Server().Output().find(kept), std::string::npos) << Server().Output();

    Start({"--db", database_});
    EXPECT_EQ(Server().Output().find("made a new store"), std::string::npos) << Server().Output();

    Start({"--memory", "--seed", TestSeedPath()});
    EXPECT_EQ(Server().Stop(SIGINT), 0);
    EXPECT_NE(Server().Output().find("stopped; the store in memory is gone"), std::string::npos)
        << Server().Output();
}

TEST_F(DevserverPersistence, ResetReturnsAFileStoreToTheSeed) {
    Start({"--db", database_, "--seed", TestSeedPath()});
    ASSERT_EQ(Call("data-store/set", "&key=counter&data=77").Success(), "true");
    // The reset has to reach the file and not just the running server. That is why the last start
    // gives no seed: the 10 read there can come only from the file.
    ASSERT_EQ(Client().Post("/_dev/reset", "").status, 200);
    EXPECT_EQ(Stored("counter"), "10");
    EXPECT_EQ(Server().Stop(SIGTERM), 0);
    Start({"--db", database_});
    EXPECT_EQ(Stored("counter"), "10");
}

TEST_F(DevserverPersistence, ASkippedSeedIsAnnouncedAndReseedReplacesTheStore) {
    Start({"--db", database_, "--seed", TestSeedPath()});
    // A seed loaded into a new store goes unmentioned. The search is for the bare word in the
    // whole output, so a new console line containing "seed" would fail here.
    EXPECT_EQ(Server().Output().find("seed"), std::string::npos) << Server().Output();
    ASSERT_EQ(Call("data-store/set", "&key=counter&data=77").Success(), "true");
    EXPECT_EQ(Server().Stop(SIGTERM), 0);

    // The store holds a game now, so the same seed is skipped: the counter stays 77, and the
    // console names the option that would replace it.
    Start({"--db", database_, "--seed", TestSeedPath()});
    const std::string output = Server().Output();
    EXPECT_NE(output.find(database_ + " already holds a store"), std::string::npos) << output;
    EXPECT_NE(output.find("--reseed"), std::string::npos) << output;
    EXPECT_EQ(Stored("counter"), "77");
    EXPECT_EQ(Server().Stop(SIGTERM), 0);

    Start({"--db", database_, "--seed", TestSeedPath(), "--reseed"});
    EXPECT_NE(
        Server().Output().find("kestrove-devserver: --reseed: what the store " + database_ +
                               " held is gone; it holds the seed " + TestSeedPath() + " now\n"),
        std::string::npos)
        << Server().Output();
    EXPECT_EQ(Stored("counter"), "10");
    // Back to the seed's own five scores.
    EXPECT_EQ(Call("scores", "&limit=100").Response()["scores"].size(), 5u);
}

// Started without a seed on a new store (a double-click on the program does),
// the service refuses every request: it says so, and how to load a seed.
TEST_F(DevserverPersistence, AStoreWithoutAGameSaysHowToLoadASeed) {
    const std::string hint =
        "kestrove-devserver: the store holds no game, so the service refuses every request: "
        "start it with --seed FILE to load one";
    Start({"--db", database_});
    EXPECT_NE(Server().Output().find(hint), std::string::npos) << Server().Output();
    EXPECT_NE(
        Server().Output().find("the seed's form is in docs\\devserver.md in the developer kit"),
        std::string::npos)
        << Server().Output();
    EXPECT_EQ(Server().Stop(SIGTERM), 0);

    // The file exists from the run before but holds no game, so this seed is loaded without
    // --reseed and the hint is not printed.
    Start({"--db", database_, "--seed", TestSeedPath()});
    EXPECT_EQ(Server().Output().find("holds no game"), std::string::npos) << Server().Output();
    EXPECT_EQ(Server().Stop(SIGTERM), 0);
    // A store without a game is still a store: --reseed says what it loaded.
    Start({"--memory", "--seed", TestSeedPath(), "--reseed"});
    EXPECT_NE(Server().Output().find("kestrove-devserver: --reseed: the store in memory held no "
                                     "game; it holds the seed " +
                                     std::string(TestSeedPath()) + " now\n"),
              std::string::npos)
        << Server().Output();
}

TEST_F(DevserverPersistence, AFaultySeedStopsTheStartAndStoresNothing) {
    const std::string seed = (directory_ / "seed.json").string();
    // The stream is a temporary, closed at the end of this statement, so the seed is fully written
    // before the server reads it. Its table belongs to game 2, while the only game is 1.
    std::ofstream(seed) << R"({"games": [{"id": 1, "private_key": "k"}],
        "tables": [{"id": 1, "game_id": 2, "name": "Main"}]})";
    // Run to its end instead of through Start, because this server is expected to exit by itself
    // with an error.
    const test_support::ProgramRun run =
        RunDevServerToEnd({"--port", "0", "--db", database_, "--seed", seed});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(seed + ": tables[0].game_id: the seed has no game 2"), std::string::npos)
        << run.err;
    // The store file holds no game: the next start with a good seed loads it.
    Start({"--db", database_, "--seed", TestSeedPath()});
    EXPECT_EQ(Stored("counter"), "10");
}

}  // namespace
}  // namespace devserver_test

namespace devserver_test {
namespace {

// Two servers on one file fail each other's writes: the second is refused at
// start, and the first goes on answering.
TEST_F(DevserverPersistence, ASecondServerOnTheSameStoreIsRefused) {
    Start({"--db", database_, "--seed", TestSeedPath()});
    // Port 0 picks a free port, so the second server can fail only over the store and not over a
    // port the first one holds.
    const test_support::ProgramRun second =
        RunDevServerToEnd({"--db", database_, "--port", "0"}, std::chrono::seconds(10));
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("another kestrove-devserver holds the store " + database_),
              std::string::npos)
        << second.err;
    // Nothing on standard output means that the refusal came before any address line.
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(Call("data-store/set", "&key=first&data=still+serving").Success(), "true");

    // Once the first has ended, the store is free again.
    EXPECT_EQ(Server().Stop(SIGTERM), 0);
    Start({"--db", database_});
    EXPECT_EQ(Stored("first"), "still serving");
}

// Twenty threads write ten keys each, from w0-0 to w19-9. The answers are counted first, and then
// the stored keys, so a write that was answered with success but lost would show as well.
TEST_F(DevserverPersistence, ConcurrentWritesToAFileStoreAllSucceed) {
    Start({"--db", database_, "--seed", TestSeedPath()});
    constexpr int kWriters = 20;
    constexpr int kWritesEach = 10;
    std::atomic<int> succeeded = 0;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        // The writer number is captured by value because the loop goes on changing it while the
        // threads run. Each thread signs with a client of its own; the atomic counter is the only
        // thing they write in common.
        writers.emplace_back([&, writer] {
            SignedClient client(Server().Port(), "test-key", Server().BaseUrl());
            for (int write = 0; write < kWritesEach; ++write) {
                const std::string key = "w" + std::to_string(writer) + "-" + std::to_string(write);
                if (client.Call("data-store/set", "&key=" + key + "&data=" + key).Success() ==
                    "true") {
                    ++succeeded;
                }
            }
        });
    }
    // All threads have to end before the count is read, and before the vector is destroyed:
    // destroying a thread that is still joinable ends the program.
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(succeeded, kWriters * kWritesEach);
    const Answer keys = Call("data-store/get-keys", "&pattern=w*");
    ASSERT_EQ(keys.Success(), "true") << keys.body;
    // The pattern w* has to match no key of the seed, or there would be more than 200.
    EXPECT_EQ(keys.Response()["keys"].size(), std::size_t{kWriters * kWritesEach});
}

// A store that cannot be written is refused at start with the reason, not at
// the first request that writes. Root writes anything, so the server then
// runs as nobody.
struct ReadOnlyCase {
    const char* name;
    // The modes are set after a first server has made the store. Their bits for other users count
    // too, since the server may run as nobody.
    mode_t folderMode;
    mode_t fileMode;
};

void PrintTo(const ReadOnlyCase& store, std::ostream* out) {
    *out << store.name;
}

// The base fixture is already a googletest test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DevserverReadOnlyStore : public DevserverPersistence,
                               public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(DevserverReadOnlyStore, IsRefusedAtStart) {
    Start({"--db", database_, "--seed", TestSeedPath()});
    ASSERT_EQ(Server().Stop(SIGTERM), 0);
    ASSERT_EQ(chmod(database_.c_str(), GetParam().fileMode), 0);
    ASSERT_EQ(chmod(directory_.c_str(), GetParam().folderMode), 0);

    std::vector<std::string> line;
    // The setpriv words go in front of the server's command line. For any other user the line
    // stays empty and the server runs directly.
    if (geteuid() == 0) {
        line = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
        if (access(line[0].c_str(), X_OK) != 0) {
            // Returns with the changed modes still set, which does not hinder TearDown because
            // root can delete the folder regardless.
            GTEST_SKIP() << "running as root without setpriv to run the server as another user";
        }
    }
    line.insert(line.end(), {DevServerBinary(), "--db", database_, "--port", "0"});
    const test_support::ProgramRun run =
        test_support::RunProgram(line, {}, std::chrono::seconds(10));
    // Makes the folder writable again for TearDown: in a folder of mode 0555 an ordinary user
    // cannot delete the store file.
    chmod(directory_.c_str(), 0700);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("the store " + database_ + " cannot be written"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
}

// Each case blocks one thing only. With 0777 and 0444 the folder can be written but the file
// cannot; with 0555 and 0666 it is the other way round, and a writable file alone must not be
// enough for a start.
INSTANTIATE_TEST_SUITE_P(Stores, DevserverReadOnlyStore,
                         ::testing::Values(ReadOnlyCase{"ReadOnlyFile", 0777, 0444},
                                           ReadOnlyCase{"ReadOnlyFolder", 0555, 0666}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace devserver_test
