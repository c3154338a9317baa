// With --db the store lives in a file: what one run stores, the next finds,
// and the seed is loaded only into a new store.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

class DevserverPersistence : public DevServerTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrove-devserver-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        database_ = (directory_ / "store.sqlite").string();
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::filesystem::path directory_;
    std::string database_;
};

TEST_F(DevserverPersistence, StoredDataSurvivesARestart) {
    Start({"--db", database_, "--seed", TestSeedPath()});
    ASSERT_TRUE(std::filesystem::exists(database_));
    ASSERT_EQ(Call("data-store/set", "&key=kept&data=across+runs").Success(), "true");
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
    ASSERT_EQ(scores.Response()["scores"].size(), 6u);
    EXPECT_EQ(scores.Response()["scores"][0]["score"], "saved");
    const Answer trophies = Call("trophies", std::string(kAlice) + "&achieved=true");
    EXPECT_EQ(trophies.Response()["trophies"].size(), 2u);
    EXPECT_EQ(Server().Stop(SIGINT), 0);

    // Without a seed the file alone serves.
    Start({"--db", database_});
    EXPECT_EQ(Stored("kept"), "across runs");
}

TEST_F(DevserverPersistence, ResetReturnsAFileStoreToTheSeed) {
    Start({"--db", database_, "--seed", TestSeedPath()});
    ASSERT_EQ(Call("data-store/set", "&key=counter&data=77").Success(), "true");
    ASSERT_EQ(Client().Post("/_dev/reset", "").status, 200);
    EXPECT_EQ(Stored("counter"), "10");
    EXPECT_EQ(Server().Stop(SIGTERM), 0);
    Start({"--db", database_});
    EXPECT_EQ(Stored("counter"), "10");
}

TEST_F(DevserverPersistence, ASkippedSeedIsAnnouncedAndReseedReplacesTheStore) {
    Start({"--db", database_, "--seed", TestSeedPath()});
    EXPECT_EQ(Server().Output().find("seed"), std::string::npos) << Server().Output();
    ASSERT_EQ(Call("data-store/set", "&key=counter&data=77").Success(), "true");
    EXPECT_EQ(Server().Stop(SIGTERM), 0);

    Start({"--db", database_, "--seed", TestSeedPath()});
    const std::string output = Server().Output();
    EXPECT_NE(output.find(database_ + " already holds a store"), std::string::npos) << output;
    EXPECT_NE(output.find("--reseed"), std::string::npos) << output;
    EXPECT_EQ(Stored("counter"), "77");
    EXPECT_EQ(Server().Stop(SIGTERM), 0);

    Start({"--db", database_, "--seed", TestSeedPath(), "--reseed"});
    EXPECT_EQ(Stored("counter"), "10");
    EXPECT_EQ(Call("scores", "&limit=100").Response()["scores"].size(), 5u);
}

TEST_F(DevserverPersistence, AFaultySeedStopsTheStartAndStoresNothing) {
    const std::string seed = (directory_ / "seed.json").string();
    std::ofstream(seed) << R"({"games": [{"id": 1, "private_key": "k"}],
        "tables": [{"id": 1, "game_id": 2, "name": "Main"}]})";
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
