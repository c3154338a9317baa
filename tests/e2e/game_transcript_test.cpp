// The game scripts with an expected transcript beside them (examples/*.game and
// tests/e2e/*.game), each played by kestrove-host through the end-to-end module
// against a freshly seeded kestrove-devserver; the transcript must equal the
// expected one line for line. The same files serve the Windows build's run
// under Wine, so transcripts hold nothing of the machine (no paths, ports or
// times).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/devserver_process.h"

namespace e2e {
namespace {

using test_support::ProgramRun;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDirectory;

namespace fs = std::filesystem;

std::vector<std::string> GamesWithTranscripts() {
    std::vector<std::string> games;
    for (const char* directory : {"examples", "tests/e2e"}) {
        const fs::path root = fs::path(KESTROVE_SOURCE_DIR) / directory;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(root, error)) {
            const fs::path path = entry.path();
            if (path.extension() == ".game" &&
                fs::exists(fs::path(path).replace_extension(".expected"))) {
                games.push_back(path.string());
            }
        }
    }
    std::sort(games.begin(), games.end());
    return games;
}

class GameTranscript : public testing::TestWithParam<std::string> {};

// A game whose first line is "# options: --trace" is played with kestrove-host's
// --trace, so that its transcript holds the module's trace lines.
std::vector<std::string> HostOptions(const std::string& script) {
    if (script.rfind("# options: --trace\n", 0) == 0) {
        return {"--trace"};
    }
    return {};
}

TEST_P(GameTranscript, EqualsTheExpectedTranscript) {
    const std::string game = GetParam();
    const std::string expected = ReadFile(fs::path(game).replace_extension(".expected").string());
    // A transcript that ends in an error line is the host's refusal of the
    // script, with exit status 1.
    const std::size_t last =
        expected.size() < 2 ? std::string::npos : expected.rfind('\n', expected.size() - 2);
    const std::string_view lastLine =
        std::string_view(expected).substr(last == std::string::npos ? 0 : last + 1);
    const bool refused = lastLine.rfind("{\"error\"", 0) == 0;

    test_support::DevserverProcess server(KESTROVE_DEVSERVER_PROGRAM, KESTROVE_DEMO_SEED,
                                          KESTROVE_TEST_PORT);
    // The game runs in a folder of its own, as a freshly unpacked game does.
    ScratchDirectory folder;
    std::vector<std::string> args = {KESTROVE_HOST_PROGRAM, "--module", KESTROVE_E2E_MODULE_PATH};
    for (std::string& option : HostOptions(ReadFile(game))) {
        args.push_back(std::move(option));
    }
    args.push_back(game);
    const ProgramRun run = RunProgram(args, folder.path());
    EXPECT_EQ(run.out, expected) << "stderr:\n" << run.err;
    EXPECT_EQ(run.status, refused ? 1 : 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Games, GameTranscript, testing::ValuesIn(GamesWithTranscripts()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = fs::path(info.param).stem().string();
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

// Every answer of the demo succeeds: the service's verdict is read in every
// event of the game.
TEST(DemoGame, EveryAnswerSucceeds) {
    std::istringstream expected(
        ReadFile(std::string(KESTROVE_SOURCE_DIR) + "/examples/demo.expected"));
    std::size_t answers = 0;
    std::size_t verdicts = 0;
    for (std::string line; std::getline(expected, line);) {
        if (line.rfind("{\"generated\": ", 0) == 0 && line != "{\"generated\": 31}") {
            ++answers;
        }
        if (line.rfind("{\"expr\": 2, ", 0) == 0) {
            ++verdicts;
            EXPECT_EQ(line, "{\"expr\": 2, \"args\": [], \"value\": \"true\"}");
        }
    }
    EXPECT_GT(answers, 0u);
    EXPECT_EQ(verdicts, answers);
}

}  // namespace
}  // namespace e2e
