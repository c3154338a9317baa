// A file kestrove-host cannot read or write is named with the system's reason:
// the script and the transcript's copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

using test_support::ProgramRun;
using test_support::RunProgram;
using test_support::ScratchDirectory;

struct Unreadable {
    const char* name;
    // The arguments after the program, FOLDER standing for a fresh folder
    // holding an empty directory "dir" and a script "game.game".
    std::vector<std::string> arguments;
    const char* out;  // FOLDER as above
    const char* err;
};

std::string InFolder(std::string text, const std::string& folder) {
    for (std::size_t at; (at = text.find("FOLDER")) != std::string::npos;) {
        text.replace(at, 6, folder);
    }
    return text;
}

class UnreadableFile : public testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableFile, IsNamedWithTheSystemsReason) {
    ScratchDirectory folder;
    std::filesystem::create_directory(folder.path() + "/dir");
    folder.Write("game.game", "create\n");
    std::vector<std::string> arguments = {KESTROVE_HOST_PROGRAM, "--module=" KESTROVE_PROBE_MODULE};
    for (const std::string& argument : GetParam().arguments) {
        arguments.push_back(InFolder(argument, folder.path()));
    }
    const ProgramRun run = RunProgram(arguments, folder.path());
    EXPECT_EQ(run.out, InFolder(GetParam().out, folder.path()));
    EXPECT_EQ(run.err, InFolder(GetParam().err, folder.path()));
    EXPECT_EQ(run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableFile,
    testing::Values(
        Unreadable{"AMissingScript",
                   {"FOLDER/none.game"},
                   "{\"error\": \"cannot read FOLDER/none.game: No such file or directory\"}\n",
                   ""},
        Unreadable{"ADirectoryForAScript",
                   {"FOLDER/dir"},
                   "{\"error\": \"cannot read FOLDER/dir: Is a directory\"}\n",
                   ""},
        Unreadable{"ATranscriptInAMissingFolder",
                   {"--transcript", "FOLDER/none/copy.jsonl", "FOLDER/game.game"},
                   "",
                   "kestrove-host: cannot write FOLDER/none/copy.jsonl: No such file or "
                   "directory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
