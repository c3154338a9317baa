// The game's private key and the player's token are secrets: a whole game is
// played through the module's exports against kestrove-devserver, with error
// boxes provoked on the way, and neither secret shows in any trace line, any
// message box, any expression other than the two that exist to read them
// (5 and 57), or any request on the wire (the token is part of the queries
// that need it; the key only ever enters the signature).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/faults/local_service.h"
#include "tests/faults/module_game.h"
#include "tools/host/observation.h"

namespace reliability {
namespace {

constexpr char kPrivateKey[] = "demo-private-key";  // the demo game's, in the service's seed
constexpr char kUserToken[] = "alice-token";

constexpr int kExpressionCount = 58;
constexpr int kGetUserToken = 5;
constexpr int kGetPrivateKey = 57;

bool HoldsSecret(const std::string& text) {
    return text.find(kPrivateKey) != std::string::npos ||
           text.find(kUserToken) != std::string::npos;
}

// Every expression but the two that read the secrets, with the first list
// element where one is asked for.
std::vector<std::string> ReadEveryOtherExpression(ModuleGame& game) {
    std::vector<std::string> texts;
    for (int number = 0; number < kExpressionCount; ++number) {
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

TEST(Secrets, NeitherTheKeyNorTheTokenShowsOutsideTheirOwnExpressions) {
    LocalService service;
    host::ObservationLog::Clear();
    ModuleGame game;

    std::vector<std::string> readings;
    int answers = 0;
    for (int condition = 0; condition <= 30; ++condition) {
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

    game.Action(39, {WideString(u"demo-private-key")});
    game.Action(2, {WideString(u"Guest Visitor")});
    play(0, {WideString(u"Alice"), WideString(u"alice-token")});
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
    game.Action(0, {nullptr, WideString(u"alice-token")});
    game.Action(1000, {});
    game.Expression(1000, {});
    game.RunFramesFor(std::chrono::milliseconds(100));

    EXPECT_EQ(Text(game.Expression(kGetUserToken)), kUserToken);
    EXPECT_EQ(Text(game.Expression(kGetPrivateKey)), kPrivateKey);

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
    const nlohmann::json requests = service.Requests();
    for (const auto& request : requests["requests"]) {
        const std::string target = request["target"].get<std::string>();
        EXPECT_EQ(target.find(kPrivateKey), std::string::npos) << target;
        tokenSent = tokenSent || target.find(kUserToken) != std::string::npos;
    }
    EXPECT_TRUE(tokenSent);
}

}  // namespace
}  // namespace reliability
