// kestrove-host where a game maker has it: in the developer kit beside the
// kit's module folder, with no --module; and `check-install`, which says which
// build of the object a Fusion installation holds before a game is shipped.
// Both builds come from this tree: the release module and the end-to-end one,
// a local build.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using test_support::ProgramRun;
using test_support::RunProgram;
using test_support::ScratchDirectory;

const std::string kRelease = "the release build " KESTROVE_VERSION ", for " KESTROVE_RELEASE_URL;
const std::string kLocal = "a LOCAL build " KESTROVE_VERSION ", for " KESTROVE_E2E_URL;

void Copy(const std::string& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to);
}

// The program copied into `folder`, as the kit holds it.
std::string HostIn(const fs::path& folder) {
    const fs::path program = folder / "kestrove-host";
    Copy(KESTROVE_HOST_PROGRAM, program);
    fs::permissions(program, fs::perms::owner_all);
    return program.string();
}

TEST(KitLayout, InfoFindsTheKitsModuleWithoutModule) {
    ScratchDirectory kit;
    const std::string host = HostIn(kit.path());
    Copy(KESTROVE_E2E_MODULE_PATH, fs::path(kit.path()) / "local-module-127.0.0.1-8080" / "Data" /
                                       "Runtime" / "KestroveGameAPI.mfx");
    const ProgramRun run = RunProgram({host, "info"}, kit.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.rfind("{\"build\": {\"version\": \"" KESTROVE_VERSION
                            "\", \"baseUrl\": \"" KESTROVE_E2E_URL "\", \"local\": true}",
                            0),
              0u)
        << run.out;
}

TEST(KitLayout, AModuleBesideTheProgramComesFirst) {
    ScratchDirectory kit;
    const std::string host = HostIn(kit.path());
    Copy(KESTROVE_MODULE_PATH, fs::path(kit.path()) / "KestroveGameAPI.mfx");
    Copy(KESTROVE_E2E_MODULE_PATH,
         fs::path(kit.path()) / "local-module" / "Data" / "Runtime" / "KestroveGameAPI.mfx");
    const ProgramRun run = RunProgram({host, "info"}, kit.path());
    EXPECT_NE(run.out.find("\"baseUrl\": \"" KESTROVE_RELEASE_URL "\""), std::string::npos)
        << run.out;
}

// Where no module is found, or two kit folders leave a choice, the host says
// so instead of loading a path that is not there.
TEST(KitLayout, NoModuleOrTwoAreSaid) {
    ScratchDirectory kit;
    const std::string host = HostIn(kit.path());
    const std::string game = kit.Write("game.game", "create\n");
    const ProgramRun none = RunProgram({host, game}, kit.path());
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out.rfind("{\"error\": \"no module named with --module, and none found: not " +
                                 kit.path() + "/KestroveGameAPI.mfx, nor Data/Runtime/",
                             0),
              0u)
        << none.out;

    for (const char* folder : {"local-module-a", "local-module-b"}) {
        Copy(KESTROVE_E2E_MODULE_PATH,
             fs::path(kit.path()) / folder / "Data" / "Runtime" / "KestroveGameAPI.mfx");
    }
    const ProgramRun two = RunProgram({host, "info"}, kit.path());
    EXPECT_EQ(two.status, 1);
    EXPECT_NE(two.out.find("more than one module of the kit beside this program"),
              std::string::npos)
        << two.out;
}

// A Fusion folder (with a non-ASCII letter and a blank in its name) as a case
// lays it out: the module each place holds, "" for none.
struct Installation {
    const char* name;
    std::string extensions;
    std::string runtime;
    std::string expected;  // the lines, FOLDER standing for the folder
    int status;
};

const std::string kExtensions = "Extensions/KestroveGameAPI.mfx: ";
const std::string kRuntime = "Data/Runtime/KestroveGameAPI.mfx: ";
const std::string kLocalWarning =
    "warning: a build for a local service is installed in FOLDER; a game built now would not "
    "talk to the public Kestrove service. Copy the release archive's Extensions and Data "
    "folders into it before you build the game for players.\n";

class CheckInstall : public testing::TestWithParam<Installation> {};

TEST_P(CheckInstall, SaysWhichBuildIsInstalled) {
    const Installation& installation = GetParam();
    ScratchDirectory fusion;
    const fs::path folder = fs::path(fusion.path()) / "Fusion Développeur";
    fs::create_directories(folder);
    for (const auto& [place, holds] :
         {std::pair{fs::path("Extensions"), installation.extensions},
          std::pair{fs::path("Data") / "Runtime", installation.runtime}}) {
        const fs::path module = folder / place / "KestroveGameAPI.mfx";
        if (!holds.empty()) {
            Copy(holds, module);
        }
    }
    const ProgramRun run = RunProgram({KESTROVE_HOST_PROGRAM, "check-install", folder.string()});
    std::string expected = installation.expected;
    for (std::size_t at; (at = expected.find("FOLDER")) != std::string::npos;) {
        expected.replace(at, 6, folder.string());
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, installation.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckInstall,
    testing::Values(
        Installation{"TheReleaseInBoth", KESTROVE_MODULE_PATH, KESTROVE_MODULE_PATH,
                     kExtensions + kRelease + "\n" + kRuntime + kRelease +
                         "\nok: the release build is installed in both places of FOLDER.\n",
                     0},
        Installation{"ALocalBuildForTheRuntime", KESTROVE_MODULE_PATH, KESTROVE_E2E_MODULE_PATH,
                     kExtensions + kRelease + "\n" + kRuntime + kLocal + "\n" + kLocalWarning, 1},
        Installation{"ALocalBuildInTheEditor", KESTROVE_E2E_MODULE_PATH, KESTROVE_MODULE_PATH,
                     kExtensions + kLocal + "\n" + kRuntime + kRelease + "\n" + kLocalWarning, 1},
        Installation{"NotInstalled", "", KESTROVE_MODULE_PATH,
                     kExtensions + "not there\n" + kRuntime + kRelease +
                         "\nwarning: the release build is not installed in both places of "
                         "FOLDER; unpack the release archive into it.\n",
                     1}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that is no module is named with the loader's reason.
TEST(CheckInstallOfAFile, ThatIsNoModule) {
    ScratchDirectory fusion;
    fs::create_directories(fs::path(fusion.path()) / "Extensions");
    fusion.Write("Extensions/KestroveGameAPI.mfx", "not a library");
    Copy(KESTROVE_MODULE_PATH,
         fs::path(fusion.path()) / "Data" / "Runtime" / "KestroveGameAPI.mfx");
    const ProgramRun run = RunProgram({KESTROVE_HOST_PROGRAM, "check-install", fusion.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.rfind(kExtensions, 0), 0u) << run.out;
    EXPECT_NE(run.out.find("KestroveGameAPI.mfx: file too short"), std::string::npos) << run.out;
}

}  // namespace
