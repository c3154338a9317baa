// A start of kestrove-devserver that cannot serve says why and what to do, and
// leaves the files as it found them: no store file, no lock file, no journal.
// One server per store, whatever path names the file.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/devserver/devserver_fixture.h"
#include "tests/support/listener_without_room.h"

namespace devserver_test {
namespace {

namespace fs = std::filesystem;

// Every name under `folder`, links as themselves, with the size of each file.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file() && !entry.is_symlink()) {
            name += " " + std::to_string(entry.file_size()) + " bytes";
        }
        names.insert(name);
    }
    return names;
}

std::string WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

class DevserverStartFolder : public DevServerTest {
protected:
    void SetUp() override {
        folder_ = directory_.path();
        store_ = (folder_ / "store.sqlite").string();
    }

    test_support::ScratchDirectory directory_;
    fs::path folder_;
    std::string store_;
};

struct FailedStart {
    std::string name;
    std::vector<std::string> args;
    std::string message;  // a part of what the standard error says
};

TEST_F(DevserverStartFolder, AFailedStartSaysWhyAndLeavesNothingBehind) {
    const fs::path inputs = folder_ / "inputs";
    fs::create_directory(inputs);
    const std::string faultySeed =
        WriteFile(inputs / "faulty.json", R"({"games": [{"id": 1, "private_key": "k"}],
            "tables": [{"id": 1, "game_id": 2, "name": "Main"}]})");
    // "José" as an editor saves it in Windows-1252.
    const std::string ansiSeed =
        WriteFile(inputs / "ansi.json",
                  "{\"games\": [{\"id\": 1, \"name\": \"Jos\xe9\", \"private_key\": \"k\"}]}");
    const std::string notAStore = WriteFile(inputs / "notes.sqlite", "a text, not a store\n");
    const std::string linkToNothing = (inputs / "link.sqlite").string();
    fs::create_symlink(inputs / "nothing.sqlite", linkToNothing);
    const test_support::ListenerWithoutRoom otherProgram;
    const std::string takenPort = std::to_string(otherProgram.Port());
    const std::string seed = TestSeedPath();

    const std::vector<FailedStart> starts = {
        {"a port in use",
         {"--port", takenPort, "--db", store_, "--seed", seed},
         "port " + takenPort +
             " on 127.0.0.1 is in use; stop the program that listens there, "
             "or give another port with --port"},
        {"TLS files that cannot be used",
         {"--db", store_, "--seed", seed, "--tls-cert", seed, "--tls-key", seed},
         "cannot be used together for TLS"},
        {"a faulty seed",
         {"--db", store_, "--seed", faultySeed},
         faultySeed + ": tables[0].game_id: the seed has no game 2"},
        {"a seed saved in an ANSI code page",
         {"--db", store_, "--seed", ansiSeed},
         "ill-formed UTF-8 byte; last read: '\"Jos\\xe9\"' (the seed is saved in an ANSI code "
         "page such as Windows-1252: save it as UTF-8)"},
        {"a folder",
         {"--db", inputs.string()},
         "--db " + inputs.string() +
             " names a folder, not a store file; give --db the name of a "
             "file"},
        {"a device", {"--db", "/dev/null"}, "--db /dev/null names a device, not a store file"},
        {"a file that is not a store",
         {"--db", notAStore},
         "the file " + notAStore + " is not a store"},
        {"a folder that does not exist",
         {"--db", (folder_ / "missing" / "store.sqlite").string()},
         "cannot be made (No such file or directory); give --db a file in a folder that exists"},
        {"a link to nothing",
         {"--db", linkToNothing},
         "--db " + linkToNothing + " is a link to a file that does not exist"},
    };
    const bool deviceLockWasThere = fs::exists("/dev/null.lock");
    for (const FailedStart& start : starts) {
        SCOPED_TRACE(start.name);
        const std::set<std::string> before = Listing(folder_);
        std::vector<std::string> args = start.args;
        if (args[0] != "--port") {
            args.insert(args.begin(), {"--port", "0"});
        }
        const test_support::ProgramRun run = RunDevServerToEnd(args, std::chrono::seconds(20));
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(start.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Listing(folder_), before);
    }
    // What a device path once made beside the device.
    for (const char* beside : {"/dev/null.lock", "/dev/null-journal"}) {
        if (!deviceLockWasThere && fs::exists(beside)) {
            ADD_FAILURE() << "made " << beside;
            fs::remove(beside);
        }
    }
}

// Another name for a held store, by its spelling or by a link to the same
// file, is refused: the second server would keep a journal of its own beside
// its own name, and each would fail the other's writes.
enum class OtherName { Spelling, SymbolicLink, HardLink };

class DevserverHeldStore : public DevserverStartFolder,
                           public ::testing::WithParamInterface<OtherName> {};

TEST_P(DevserverHeldStore, IsRefusedWhateverPathNamesIt) {
    Start({"--db", store_, "--seed", TestSeedPath()});
    std::string other;
    switch (GetParam()) {
        case OtherName::Spelling:
            other = (folder_ / "." / "store.sqlite").string();
            break;
        case OtherName::SymbolicLink:
            other = (folder_ / "symbolic.sqlite").string();
            fs::create_symlink(store_, other);
            break;
        case OtherName::HardLink:
            other = (folder_ / "hard.sqlite").string();
            fs::create_hard_link(store_, other);
            break;
    }
    const std::set<std::string> before = Listing(folder_);
    const test_support::ProgramRun second =
        RunDevServerToEnd({"--port", "0", "--db", other, "--seed", TestSeedPath(), "--reseed"},
                          std::chrono::seconds(20));
    EXPECT_EQ(second.status, 1) << second.out << second.err;
    EXPECT_NE(second.err.find("another kestrove-devserver holds the store " + other + "; stop it"),
              std::string::npos)
        << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(Listing(folder_), before);

    // The first one goes on serving its store, which the second did not reseed.
    ASSERT_EQ(Call("data-store/set", "&key=counter&data=77").Success(), "true");
    EXPECT_EQ(Stored("counter"), "77");
    // Once it has ended, the other name takes the store.
    EXPECT_EQ(Server().Stop(SIGTERM), 0);
    Start({"--db", other});
    EXPECT_EQ(Stored("counter"), "77");
}

INSTANTIATE_TEST_SUITE_P(Names, DevserverHeldStore,
                         ::testing::Values(OtherName::Spelling, OtherName::SymbolicLink,
                                           OtherName::HardLink),
                         [](const auto& info) {
                             switch (info.param) {
                                 case OtherName::Spelling:
                                     return "Spelling";
                                 case OtherName::SymbolicLink:
                                     return "SymbolicLink";
                                 case OtherName::HardLink:
                                     break;
                             }
                             return "HardLink";
                         });

}  // namespace
}  // namespace devserver_test
