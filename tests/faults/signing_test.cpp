// The private key signs every request as the service holds it, whether the
// game set it as the property or with action 39, and expression 57 gives it
// back as it was set: a key with reserved characters signs correctly end to
// end against kestrove-devserver.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/faults/local_service.h"
#include "tests/faults/module_game.h"
#include "tests/support/child_process.h"

namespace reliability {
namespace {

constexpr char kKey[] = "ab/cd+ef";
constexpr int kFetchTime = 37;
constexpr int kTimeFetched = 30;
constexpr int kGetSuccess = 2;
constexpr int kGetMessage = 3;
constexpr int kGetPrivateKey = 57;
constexpr int kSetPrivateKey = 39;

class KeyWithReservedCharacters : public testing::TestWithParam<bool> {};

TEST_P(KeyWithReservedCharacters, SignsAsTheServiceHoldsIt) {
    const bool setByAction = GetParam();
    test_support::ScratchDirectory files;
    LocalService service(DemoSeedWith(files.path(), kKey, "alice-token"));
    ModuleGame game("1", setByAction ? "another-key" : kKey);
    if (setByAction) {
        game.Action(kSetPrivateKey, {WideString(u"ab/cd+ef")});
    }
    EXPECT_EQ(Text(game.Expression(kGetPrivateKey)), kKey);

    int answers = 0;
    std::string success;
    std::string message;
    game.On(kTimeFetched, [&] {
        ++answers;
        success = Text(game.Expression(kGetSuccess));
        message = Text(game.Expression(kGetMessage));
    });
    game.Action(kFetchTime);
    ASSERT_TRUE(game.RunFramesUntil([&] { return answers == 1; }));
    EXPECT_EQ(success, "true") << message;
    const nlohmann::json requests = service.Requests()["requests"];
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["signature"], "valid") << requests[0].dump();
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyWithReservedCharacters, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "SetByAction39" : "FromTheProperty";
                         });

}  // namespace
}  // namespace reliability
