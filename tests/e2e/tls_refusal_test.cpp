// A module built for https:// never skips verification: against a server whose
// certificate names another host, has expired, or is self-signed and trusted by
// nobody, the request fails like any exchange without an answer. Its condition
// fires once, the expressions find no body, a trace line says why, and nothing
// reaches the server: the request is never sent. Played by kestrove-host (the
// program) with the module built for https://localhost on the test port, whose
// process trusts the test's authority (SSL_CERT_FILE).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/child_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_certificates.h"

namespace e2e {
namespace {

using test_support::TestCertificates;

struct RefusalCase {
    const char* name;
    const char* host;  // the certificate's
    TestCertificates::Kind kind;
    const char* reason;  // in the trace line
};

struct RefusedGame {
    test_support::ProgramRun run;
    std::size_t requestsReceived = 0;
};

// Plays a game that reads the server's clock, and the answer's kind, verdict
// and body, against a loopback server with a certificate for `host` of `kind`,
// with kestrove-host's `options`.
RefusedGame PlayClockGame(const char* host, TestCertificates::Kind kind,
                          const std::vector<std::string>& options) {
    TestCertificates pki;
    setenv("SSL_CERT_FILE", pki.AuthorityFile().c_str(), 1);
    const test_support::ServerCertificate certificate = pki.Issue(host, kind);
    test_support::LoopbackServer server(
        {KESTROVE_TEST_PORT, certificate.certificate, certificate.key});

    test_support::ScratchDirectory folder;
    const std::string script = folder.Write("game.game", R"(property "Game ID" "1"
property "Private Key" "demo-private-key"
create
on 30
    expr 1
    expr 2
    expr 0
end
action 37
wait 30
frame 30
)");
    std::vector<std::string> args = {KESTROVE_HOST_PROGRAM, "--module",
                                     KESTROVE_E2E_TLS_MODULE_PATH};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(script);
    RefusedGame game{test_support::RunProgram(args, folder.path())};
    game.requestsReceived = server.RequestCount();
    return game;
}

class TlsRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(TlsRefusal, IsAFailedExchangeAndNothingElse) {
    const RefusalCase& refusal = GetParam();
    const RefusedGame game = PlayClockGame(refusal.host, refusal.kind, {"--trace"});
    const test_support::ProgramRun& run = game.run;
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    std::vector<std::string> reasons;
    std::vector<nlohmann::json> answers;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json entry = nlohmann::json::parse(line);
        if (entry.contains("trace")) {
            const std::string trace = entry["trace"];
            if (trace.find("got no answer") != std::string::npos) {
                reasons.push_back(trace);
            }
        } else {
            answers.push_back(entry);
        }
    }
    // The condition once, its events reading a Time answer with nothing in it.
    const std::vector<nlohmann::json> expected = {
        {{"generated", 30}},
        {{"generated", 31}},
        {{"condition", 30}, {"result", true}},
        {{"expr", 1}, {"args", nlohmann::json::array()}, {"value", "Time"}},
        {{"expr", 2}, {"args", nlohmann::json::array()}, {"value", ""}},
        {{"expr", 0}, {"args", nlohmann::json::array()}, {"value", ""}},
    };
    EXPECT_EQ(answers, expected) << run.out;
    ASSERT_EQ(reasons.size(), 1u) << run.out;
    EXPECT_NE(reasons[0].find("KestroveGameAPI: the Time request got no answer: the server's "
                              "certificate was refused"),
              std::string::npos)
        << reasons[0];
    EXPECT_NE(reasons[0].find(refusal.reason), std::string::npos) << reasons[0];
    EXPECT_EQ(game.requestsReceived, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, TlsRefusal,
    testing::Values(RefusalCase{"ForAnotherHost", "other.example", TestCertificates::Kind::Valid,
                                "hostname mismatch"},
                    RefusalCase{"Expired", "localhost", TestCertificates::Kind::Expired,
                                "certificate has expired"},
                    RefusalCase{"SelfSignedAndUntrusted", "localhost",
                                TestCertificates::Kind::SelfSigned, "self-signed certificate"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The readable form says why without being asked for trace lines, and
// leaves out the start and end of every call.
TEST(TlsRefusalReadable, SaysWhyWithoutTrace) {
    const RefusedGame game =
        PlayClockGame("localhost", TestCertificates::Kind::Expired, {"--format", "readable"});
    ASSERT_EQ(game.run.status, 0) << game.run.out << game.run.err;
    EXPECT_NE(game.run.out.find("    warning: KestroveGameAPI: the Time request got no answer: "
                                "the server's certificate was refused"),
              std::string::npos)
        << game.run.out;
    EXPECT_EQ(game.run.out.find("trace: "), std::string::npos) << game.run.out;
    EXPECT_EQ(game.requestsReceived, 0u);
}

}  // namespace
}  // namespace e2e
