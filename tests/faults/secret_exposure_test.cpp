// The game's private key and the player's token are secrets: a whole game is
// played through the module's exports against kestrove-devserver, with error
// boxes provoked on the way, and neither secret shows in any trace line, any
// message box, any expression other than the two that exist to read them
// (5 and 57), any request on the wire (the token is part of the queries that
// need it; the key only ever enters the signature) or the lines the service
// prints. Each secret holds reserved characters, and in a second game
// characters beyond ASCII, in whatever form they would leak (as typed,
// percent-encoded, decoded): each begins with a mark of letters and digits
// that no encoding changes, and the mark is what is looked for.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "extension/answer_kinds.h"
#include "platform/text_conversion.h"
#include "tests/faults/local_service.h"
#include "tests/faults/module_game.h"
#include "tests/support/child_process.h"
#include "tests/support/shipped_document.h"
#include "tools/host/observation.h"

namespace reliability {
namespace {

struct SecretCase {
    const char* name;
    std::string privateKey;   // UTF-8
    std::string userToken;    // UTF-8
    std::string storedToken;  // as the module stores and sends it: its UTF-8, percent-encoded
};

const char kKeyMark[] = "KeyQz7";
const char kTokenMark[] = "TokWx4";

const SecretCase kSecretCases[] = {
    {"ReservedCharacters", "KeyQz7 a/b+c&d=e?f#g%h;i", "TokWx4 t/o+k&e=n?#%;",
     "TokWx4+t%2Fo%2Bk%26e%3Dn%3F%23%25%3B"},
    {"BeyondAscii", "KeyQz7-cl\u00e9-\u043a\u043b\u044e\u0447-\u9375/+&",
     "TokWx4-jeton-\u00fc\u20ac-\u0442\u043e\u043a\u0435\u043d/+&",
     "TokWx4-jeton-%C3%BC%E2%82%AC-%D1%82%D0%BE%D0%BA%D0%B5%D0%BD%2F%2B%26"},
};

constexpr int kGetUserToken = 5;
constexpr int kGetPrivateKey = 57;

constexpr int kAnyRequestFinished = ConditionNumber(Condition::AnyRequestFinished);

// Every condition of the document that stands for one kind of answer.
std::vector<int> AnswerConditions() {
    std::vector<int> conditions;
    for (int condition = 0; condition < test_support::ShippedCounts().conditions; ++condition) {
        if (condition != kAnyRequestFinished) {
            conditions.push_back(condition);
        }
    }
    return conditions;
}

bool HoldsSecret(const std::string& text) {
    return text.find(kKeyMark) != std::string::npos || text.find(kTokenMark) != std::string::npos;
}

// The lines kestrove-devserver printed for the game: one per request at
// least, none holding a secret.
void ExpectPrintedLinesFreeOfSecrets(LocalService& service, std::size_t requests) {
    service.Stop();
    std::istringstream printed(service.Printed());
    std::size_t lines = 0;
    for (std::string line; std::getline(printed, line); ++lines) {
        EXPECT_FALSE(HoldsSecret(line)) << line;
    }
    EXPECT_GE(lines, requests);
}

class Secrets : public testing::TestWithParam<SecretCase> {};

// Every expression but the two that read the secrets, with the first list
// element where one is asked for.
std::vector<std::string> ReadEveryOtherExpression(ModuleGame& game) {
    std::vector<std::string> texts;
    for (int number = 0; number < test_support::ShippedCounts().expressions; ++number) {
        if (number == kGetUserToken || number == kGetPrivateKey) {
            continue;
        }
        const host::ExpressionResult result =
            game.Expression(number, {std::int32_t{0}, std::int32_t{1}});
        if (result.isText()) {
            texts.push_back(Text(result));
        }
    }
    return texts;
}

TEST_P(Secrets, NeitherTheKeyNorTheTokenShowsOutsideTheirOwnExpressions) {
    const SecretCase& secrets = GetParam();
    const WideString key = platform::Utf8ToWide(secrets.privateKey);
    const WideString token = platform::Utf8ToWide(secrets.userToken);
    test_support::ScratchDirectory files;
    LocalService service(DemoSeedWith(files.path(), secrets.privateKey, secrets.userToken));
    host::ObservationLog::Clear();
    ModuleGame game("1", "set-by-action-39");

    std::vector<std::string> readings;
    int answers = 0;
    for (int condition : AnswerConditions()) {
        game.On(condition, [&] {
            ++answers;
            for (std::string& text : ReadEveryOtherExpression(game)) {
                readings.push_back(std::move(text));
            }
        });
    }
    auto play = [&](int action, std::vector<host::ParamValue> params) {
        const int before = answers;
        game.Action(action, params);
        ASSERT_TRUE(game.RunFramesUntil([&] { return answers > before; })) << "action " << action;
    };

    game.Action(39, {key});
    game.Action(2, {WideString(u"Guest Visitor")});
    play(0, {WideString(u"Alice"), token});
    play(5, {});
    play(7, {WideString(u"active")});
    play(8, {});
    play(10, {WideString(u"12 points"), std::int32_t{12}, std::int32_t{1}, WideString(u"x")});
    play(40, {std::int32_t{1}, std::int32_t{10}, std::int32_t{-1}, std::int32_t{-1}});
    play(17, {});
    play(28, {WideString(u"saved"), WideString(u"state")});
    play(25, {WideString(u"saved")});
    play(36, {});
    play(9, {});
    // Misuse that shows error boxes: a null text beside the token, and
    // numbers outside the object's lists.
    game.Action(0, {nullptr, token});
    game.Action(1000, {});
    game.Expression(1000, {});
    game.RunFramesFor(std::chrono::milliseconds(100));

    EXPECT_EQ(Text(game.Expression(kGetUserToken)), secrets.storedToken);
    EXPECT_EQ(Text(game.Expression(kGetPrivateKey)), secrets.privateKey);

    ASSERT_GT(readings.size(), 0u);
    for (const std::string& text : readings) {
        EXPECT_FALSE(HoldsSecret(text)) << text;
    }
    const std::vector<host::Observation> observed = host::ObservationLog::All();
    EXPECT_GT(host::ObservationLog::Boxes().size(), 0u);
    EXPECT_GT(host::ObservationLog::TraceLines().size(), 0u);
    for (const host::Observation& observation : observed) {
        EXPECT_FALSE(HoldsSecret(observation.first)) << observation.first;
        EXPECT_FALSE(HoldsSecret(observation.second)) << observation.second;
    }
    bool tokenSent = false;
    const nlohmann::json requests = service.Requests()["requests"];
    for (const auto& request : requests) {
        const std::string target = request["target"].get<std::string>();
        EXPECT_EQ(target.find(kKeyMark), std::string::npos) << target;
        tokenSent = tokenSent || target.find(secrets.storedToken) != std::string::npos;
    }
    EXPECT_TRUE(tokenSent);
    ExpectPrintedLinesFreeOfSecrets(service, requests.size());
}

// The arguments a script gives expression `number`, as many as the document
// lists, each 0: the first list element, and a size directory for the avatar
// address.
std::string ExpressionArguments(int number) {
    std::string arguments;
    const std::size_t count =
        test_support::ShippedLanguage()["Expressions"][number]["Parameters"].size();
    for (std::size_t i = 0; i < count; ++i) {
        arguments += " 0";
    }
    return arguments;
}

// A game script that signs in and uses the player's services, reading every
// expression in the events of the condition that follows any answer, the two
// secret ones included.
std::string SecretsGameScript(const SecretCase& secrets) {
    std::ostringstream script;
    script << "property \"Game ID\" \"1\"\n"
           << "property \"Private Key\" \"" << secrets.privateKey << "\"\n"
           << "create\n"
           << "on " << kAnyRequestFinished << "\n";
    for (int number = 0; number < test_support::ShippedCounts().expressions; ++number) {
        script << "    expr " << number << ExpressionArguments(number) << "\n";
    }
    script << "end\n";
    // That condition comes only while the runtime tests an answer's own condition.
    for (int condition : AnswerConditions()) {
        script << "on " << condition << "\nend\n";
    }
    script << "action 39 \"" << secrets.privateKey << "\"\n"
           << "action 0 \"Alice\" \"" << secrets.userToken << "\"\n"
           << "wait 0\n"
           << "action 5\nwait 2\n"
           << "action 7 \"active\"\nwait 3\n"
           << "action 10 \"12 points\" 12 1 \"x\"\nwait 6\n"
           << "action 28 \"saved\" \"state\"\nwait 21\n"
           << "action 25 \"saved\"\nwait 18\n"
           << "action 9\nwait 5\n"
           << "destroy\n";
    return script.str();
}

// The transcript of kestrove-host, trace lines included, carries the secrets
// only as the values of expressions 5 and 57.
TEST_P(Secrets, TheHostTranscriptShowsThemOnlyAsTheirOwnExpressions) {
    const SecretCase& secrets = GetParam();
    test_support::ScratchDirectory files;
    LocalService service(DemoSeedWith(files.path(), secrets.privateKey, secrets.userToken));
    const std::string scriptPath = files.path() + "/secrets.game";
    std::ofstream(scriptPath) << SecretsGameScript(secrets);

    const test_support::ProgramRun run = test_support::RunProgram(
        {KESTROVE_HOST_PROGRAM, "--module", E2eModulePath(), "--trace", scriptPath});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string& transcript = run.out;

    int traceLines = 0;
    int secretReadings = 0;
    std::istringstream lines(transcript);
    std::string line;
    while (std::getline(lines, line)) {
        const nlohmann::json entry = nlohmann::json::parse(line);
        traceLines += entry.contains("trace");
        const bool secretExpression = entry.contains("expr") && (entry["expr"] == kGetUserToken ||
                                                                 entry["expr"] == kGetPrivateKey);
        if (secretExpression) {
            ++secretReadings;
            EXPECT_EQ(entry["value"].get<std::string>(),
                      entry["expr"] == kGetUserToken ? secrets.storedToken : secrets.privateKey)
                << line;
        } else {
            EXPECT_FALSE(HoldsSecret(line)) << line;
        }
    }
    EXPECT_GT(traceLines, 0);
    EXPECT_GT(secretReadings, 0);
    ExpectPrintedLinesFreeOfSecrets(service, service.Requests()["requests"].size());
}

INSTANTIATE_TEST_SUITE_P(Cases, Secrets, testing::ValuesIn(kSecretCases),
                         [](const testing::TestParamInfo<SecretCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace reliability
