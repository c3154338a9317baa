// Whatever the query holds, the service answers in its own form with success
// "false" and a message, and keeps serving.
#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

// Sends faulty queries and expects an exact message for each. The rows of kBadInputCases hold
// complete targets, which IsRefusedWithAMessage signs and sends before it checks that the server
// still answers and its data is unchanged. Two further tests cover requests that fail as a whole
// and so get an HTTP error status, where a faulty argument gets 200.
struct BadInputCase {
    const char* name;
    std::string target;  // signed before it is sent
    const char* message;
};

constexpr const char* kNoGame = "You must enter a game ID with any request.";
constexpr const char* kBadGame = "The game ID you passed in does not point to a valid game.";
constexpr const char* kUndecodable =
    "The request could not be decoded: a query holds a broken percent escape or text that is not "
    "UTF-8.";
// Both prefixes already hold a valid game ID, so a row appends only the argument under test.
const std::string kRank = "/api/game/v1_2/scores/get-rank/?game_id=1";
const std::string kUsers = "/api/game/v1_2/users/?game_id=1";

// Some rows sit just past a limit: -9223372036854775809 is one below the smallest 64-bit integer.
// %C0%AF is an overlong form of "/" and %ED%A0%80 encodes the surrogate U+D800; neither is valid
// UTF-8. The last two rows do decode: %100 is %10 followed by "0", and %00 is a legal character,
// so both end as unknown users.
const BadInputCase kBadInputCases[] = {
    {"NoGameId", "/api/game/v1_2/time/?x=1", kNoGame},
    {"EmptyGameId", "/api/game/v1_2/time/?game_id=", kNoGame},
    {"UnknownGame", "/api/game/v1_2/time/?game_id=99", kBadGame},
    {"TextGameId", "/api/game/v1_2/time/?game_id=abc", kBadGame},
    {"GameIdWithBlank", "/api/game/v1_2/time/?game_id=1+", kBadGame},
    {"HugeGameId", "/api/game/v1_2/time/?game_id=99999999999999999999999", kBadGame},
    {"TextInteger", kRank + "&sort=abc",
     "The \"sort\" argument must be a whole number that fits in 64 bits."},
    {"FractionInteger", kRank + "&sort=1.5",
     "The \"sort\" argument must be a whole number that fits in 64 bits."},
    {"EmptyInteger",
     kRank + "&sort=", "The \"sort\" argument must be a whole number that fits in 64 bits."},
    {"HugeInteger", kRank + "&sort=99999999999999999999",
     "The \"sort\" argument must be a whole number that fits in 64 bits."},
    {"HugeNegativeInteger", kRank + "&sort=-9223372036854775809",
     "The \"sort\" argument must be a whole number that fits in 64 bits."},
    {"HugeTableId", kRank + "&sort=1&table_id=123456789012345678901234567890",
     "The \"table_id\" argument must be a whole number that fits in 64 bits."},
    {"HugeUserId", kUsers + "&user_id=99999999999999999999",
     "The \"user_id\" argument must be a whole number that fits in 64 bits."},
    {"NonHexEscape", kUsers + "&username=%G1", kUndecodable},
    {"ShortEscape", kUsers + "&username=%4", kUndecodable},
    {"BareEscape", kUsers + "&username=%", kUndecodable},
    {"EscapeInName", kUsers + "&user%ZZname=x", kUndecodable},
    {"NotUtf8", kUsers + "&username=%FF", kUndecodable},
    {"OverlongUtf8", kUsers + "&username=%C0%AF", kUndecodable},
    {"EncodedSurrogate", kUsers + "&username=%ED%A0%80", kUndecodable},
    {"WideEscape", kUsers + "&username=%100", "No such user could be found."},
    {"NulByte", kUsers + "&username=Al%00ice", "No such user could be found."},
};

class DevserverBadInput : public DevServerTest,
                          public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(DevserverBadInput, IsRefusedWithAMessage) {
    const Answer answer = Client().GetSigned(GetParam().target);
    ASSERT_TRUE(answer.Received());
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.Success(), "false") << answer.body;
    EXPECT_EQ(answer.Message(), GetParam().message);
    // Still serving, and nothing was stored.
    EXPECT_EQ(Call("time", "").Success(), "true");
    // The counter starts at 10, so another value would mean that the refused request had written
    // to the store.
    EXPECT_EQ(Stored("counter"), "10");
}

INSTANTIATE_TEST_SUITE_P(Queries, DevserverBadInput, ::testing::ValuesIn(kBadInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevServerTest, OverlongRequestsAreRefusedInTheServicesForm) {
    // 5,000,000 bytes of padding alone exceed the limit of 4,194,304, whatever the rest of the
    // line adds.
    const std::string target = "/api/game/v1_2/time/?game_id=1&pad=" + std::string(5'000'000, 'p');
    const Answer answer = Client().GetSigned(target);
    ASSERT_TRUE(answer.Received());
    EXPECT_EQ(answer.status, 414);
    EXPECT_EQ(answer.Success(), "false");
    EXPECT_EQ(answer.Message(), "The request line is longer than 4194304 bytes.");
    // One refused request must not stop the server from answering the next.
    EXPECT_EQ(Call("time", "").Success(), "true");
}

TEST_F(DevServerTest, MalformedRequestLinesAreRefusedInTheServicesForm) {
    // Two question marks make the library itself reject the request line.
    const Answer answer = Client().Get("/api/game/v1_2/time/?game_id=1?x=1");
    ASSERT_TRUE(answer.Received());
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.Success(), "false");
    EXPECT_EQ(answer.Message(), "The request could not be understood.");
}

}  // namespace
}  // namespace devserver_test
