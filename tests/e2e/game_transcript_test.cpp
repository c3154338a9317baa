// The game scripts with an expected transcript beside them (examples/*.game and
// tests/e2e/*.game), each played by kestrove-host through the end-to-end module
// against a freshly seeded kestrove-devserver; the transcript must equal the
// expected one line for line. Every game that talks to the service is played
// over TLS as well, with the module built for https:// and a certificate made
// by the test, whose authority the module's process is told to trust through
// the trust store's environment (SSL_CERT_FILE): the transcript is the same.
// The Windows build's tests play the same games under Wine, with its own program and
// modules (tests/support/game_player.h), so transcripts hold nothing of the machine
// (no paths, ports or times).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <stdlib.h>

#include "tests/support/child_process.h"
#include "tests/support/devserver_process.h"
#include "tests/support/game_player.h"
#include "tests/support/test_certificates.h"

namespace e2e {
namespace {

using test_support::ProgramRun;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::PathFor;
using test_support::ScratchDirectory;

namespace fs = std::filesystem;

struct GamePlay {
    std::string game;
    bool overTls = false;
};

// Whether the game got answers from the service: only then does TLS change
// anything for it.
bool TalksToTheService(const std::string& expected) {
    return expected.find("{\"generated\": ") != std::string::npos;
}

std::vector<GamePlay> GamePlays() {
    std::vector<GamePlay> plays;
    for (const char* directory : {"examples", "tests/e2e"}) {
        const fs::path root = fs::path(KESTROVE_SOURCE_DIR) / directory;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(root, error)) {
            const fs::path path = entry.path();
            const fs::path expected = fs::path(path).replace_extension(".expected");
            if (path.extension() == ".game" && fs::exists(expected)) {
                plays.push_back({path.string()});
                if (TalksToTheService(ReadFile(expected.string()))) {
                    plays.push_back({path.string(), true});
                }
            }
        }
    }
    std::sort(plays.begin(), plays.end(), [](const GamePlay& a, const GamePlay& b) {
        return std::tie(a.game, a.overTls) < std::tie(b.game, b.overTls);
    });
    return plays;
}

class GameTranscript : public testing::TestWithParam<GamePlay> {};

// A game whose first line is "# options: --trace" is played with kestrove-host's
// --trace, so that its transcript holds the module's trace lines.
std::vector<std::string> HostOptions(const std::string& script) {
    if (script.rfind("# options: --trace\n", 0) == 0) {
        return {"--trace"};
    }
    return {};
}

const test_support::GamePlayer& Player() {
    static const test_support::GamePlayer player = test_support::TheGamePlayer(
        KESTROVE_HOST_PROGRAM, KESTROVE_E2E_MODULE_PATH, KESTROVE_E2E_TLS_MODULE_PATH);
    return player;
}

// kestrove-devserver on the test port, plainly or over TLS with a certificate
// for localhost, and the module that talks to it.
struct ServiceForGame {
    explicit ServiceForGame(bool overTls) {
        module = Player().module;
        if (Player().runningService) {
            reset = test_support::ResetRunningService(*Player().runningService);
            return;
        }
        const std::string port = std::to_string(KESTROVE_TEST_PORT);
        std::vector<std::string> args = {"--memory", "--seed", KESTROVE_DEMO_SEED, "--port", port};
        if (overTls) {
            test_support::ServerCertificate certificate;
            if (Player().authority) {
                const std::string folder = *Player().authority;
                certificate = {folder + "/localhost.pem", folder + "/localhost-key.pem"};
            } else {
                pki.emplace();
                certificate = pki->Issue("localhost");
                // Inherited by the programs the test starts.
                setenv("SSL_CERT_FILE", pki->AuthorityFile().c_str(), 1);
            }
            args.insert(args.end(), {"--tls-cert", certificate.certificate, "--tls-key",
                                     certificate.key, "--base-url", "https://localhost:" + port});
            module = Player().tlsModule;
        }
        server.emplace(KESTROVE_DEVSERVER_PROGRAM, args);
    }

    std::optional<test_support::TestCertificates> pki;
    std::optional<test_support::DevserverProcess> server;
    std::string module;
    bool reset = true;
};

TEST_P(GameTranscript, EqualsTheExpectedTranscript) {
    const std::string game = GetParam().game;
    const std::string expected = ReadFile(fs::path(game).replace_extension(".expected").string());
    // A transcript that ends in an error line is the host's refusal of the
    // script, with exit status 1.
    const std::size_t last =
        expected.size() < 2 ? std::string::npos : expected.rfind('\n', expected.size() - 2);
    const std::string_view lastLine =
        std::string_view(expected).substr(last == std::string::npos ? 0 : last + 1);
    const bool refused = lastLine.rfind("{\"error\"", 0) == 0;

    if (GetParam().overTls && Player().runningService) {
        GTEST_SKIP() << "the local service played against serves plain HTTP only";
    }
    const ServiceForGame service(GetParam().overTls);
    ASSERT_TRUE(service.reset) << "the service at " << *Player().runningService
                               << " could not be reset to its seed";
    // The game runs in a folder of its own, as a freshly unpacked game does.
    ScratchDirectory folder;
    // The transcripts hold no times: a game's pauses (the guide's half minute before its ping)
    // need not hold the port for their real time.
    std::vector<std::string> args = Player().command;
    args.insert(args.end(),
                {"--module", PathFor(Player().underWine, service.module), "--sleep-limit", "100"});
    for (std::string& option : HostOptions(ReadFile(game))) {
        args.push_back(std::move(option));
    }
    args.push_back(PathFor(Player().underWine, game));
    const ProgramRun run = RunProgram(args, folder.path());
    EXPECT_EQ(test_support::TranscriptOf(Player(), run.out), expected) << "stderr:\n" << run.err;
    EXPECT_EQ(run.status, refused ? 1 : 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Games, GameTranscript, testing::ValuesIn(GamePlays()),
                         [](const testing::TestParamInfo<GamePlay>& info) {
                             std::string name = fs::path(info.param.game).stem().string() +
                                                (info.param.overTls ? "_over_TLS" : "");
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
