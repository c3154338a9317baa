// Every request must carry the MD5 of the base URL, the target before
// "&signature=" and the game's private key, as 32 lowercase hexadecimal digits.
#include <algorithm>
#include <cctype>

#include "tests/devserver/devserver_fixture.h"

namespace devserver_test {
namespace {

constexpr const char* kInvalid = "The signature you entered for the request is invalid.";
// It already has a query, so further pieces, the signature among them, are joined with "&".
constexpr const char* kTime = "/api/game/v1_2/time/?game_id=1";

std::string Digest(const std::string& text) {
    return Md5Hex(text);
}

// One request and the answer it must get. The target is built by a function because the server's
// base URL is known only once the server runs; lambdas without captures convert to the plain
// function pointer.
struct SignatureCase {
    const char* name;
    // Builds the target to send from the base URL the server expects.
    std::string (*target)(const std::string& baseUrl);
    const char* message;  // nullptr: accepted
};

// "Correct" is the pattern, and the refused rows that carry a digest each depart from it in one
// respect, so a failing row points at the rule that broke. "test-key" is the key of game 1, the
// game in kTime.
const SignatureCase kSignatureCases[] = {
    {"Correct",
     [](const std::string& base) {
         return std::string(kTime) + "&signature=" + Digest(base + kTime + "test-key");
     },
     nullptr},
    {"WrongKey",
     [](const std::string& base) {
         return std::string(kTime) + "&signature=" + Digest(base + kTime + "other-key");
     },
     kInvalid},
    {"OtherBaseUrl",
     [](const std::string&) {
         return std::string(kTime) +
                "&signature=" + Digest(std::string("http://api.kestrove.com") + kTime + "test-key");
     },
     kInvalid},
    {"BaseUrlWithTrailingSlash",
     [](const std::string& base) {
         // The target begins with a slash of its own, so this signs a text with "//api" in it,
         // which gives another digest.
         return std::string(kTime) + "&signature=" + Digest(base + "/" + kTime + "test-key");
     },
     kInvalid},
    {"UppercaseDigits",
     [](const std::string& base) {
         std::string digits = Digest(base + kTime + "test-key");
         // Only the letters a to f change. The lambda takes unsigned char because std::toupper is
         // undefined for negative values.
         std::transform(digits.begin(), digits.end(), digits.begin(),
                        [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
         return std::string(kTime) + "&signature=" + digits;
     },
     kInvalid},
    {"TargetChangedAfterSigning",
     [](const std::string& base) {
         // The added piece stands before "&signature=", in the part that the digest must cover,
         // but was not signed.
         return std::string(kTime) + "&extra=1&signature=" + Digest(base + kTime + "test-key");
     },
     kInvalid},
    {"PieceAfterTheSignature",
     [](const std::string& base) {
         // The digest itself is right for the text before it; the request is refused because the
         // signature has to come last.
         return std::string(kTime) + "&signature=" + Digest(base + kTime + "test-key") + "&x=1";
     },
     kInvalid},
    {"SignatureCoversTheWholeTarget",
     [](const std::string& base) {
         // The digest covers "a+b%2Bc" as written, not the decoded "a b+c".
         const std::string target = std::string(kTime) + "&note=a+b%2Bc";
         return target + "&signature=" + Digest(base + target + "test-key");
     },
     nullptr},
    {"EncodedDifferentlyThanSigned",
     [](const std::string& base) {
         // Same decoded query, other bytes: the check is on the target as it arrived.
         return std::string(kTime) +
                "&note=a%20b&signature=" + Digest(base + kTime + "&note=a+b" + "test-key");
     },
     kInvalid},
    {"Missing", [](const std::string&) { return std::string(kTime); },
     "You must enter a signature with any request."},
    {"Empty", [](const std::string&) { return std::string(kTime) + "&signature="; }, kInvalid},
};

class DevserverSignature : public DevServerTest,
                           public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(DevserverSignature, IsCheckedExactly) {
    const std::string target = GetParam().target(Server().BaseUrl());
    // Get sends the target untouched; a signing call would append a second signature.
    const Answer answer = Client().Get(target);
    // A refusal is also answered with status 200 and shows only in the body.
    ASSERT_EQ(answer.status, 200);
    if (GetParam().message) {
        EXPECT_EQ(answer.Success(), "false");
        EXPECT_EQ(answer.Message(), GetParam().message);
    } else {
        EXPECT_EQ(answer.Success(), "true") << answer.body;
    }
    // The server's own record must hold this one request, refused or not, with its target
    // unchanged.
    const nlohmann::json requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["target"], target);
    // The row for a missing signature is told apart by its name, since its message is set like
    // that of the invalid ones. Renaming that row would change what is expected here.
    EXPECT_EQ(requests[0]["signature"], !GetParam().message                         ? "valid"
                                        : std::string(GetParam().name) == "Missing" ? "missing"
                                                                                    : "invalid");
}

INSTANTIATE_TEST_SUITE_P(Signatures, DevserverSignature, ::testing::ValuesIn(kSignatureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Game 1 has "test-key" and game 2 "other-key". Each key is tried on the other's game as well, so
// a server that accepted any known key would fail.
TEST_F(DevServerTest, EachGameIsSignedWithItsOwnKey) {
    SignedClient otherGame(Server().Port(), "other-key", Server().BaseUrl());
    EXPECT_EQ(otherGame.Call("time", "", "2").Success(), "true");
    EXPECT_EQ(otherGame.Call("time", "", "1").Message(), kInvalid);
    EXPECT_EQ(Call("time", "", "2").Message(), kInvalid);
}

TEST_F(DevServerTest, TheBaseUrlIsTheOneGivenOnTheCommandLine) {
    // The trailing slash is given on purpose: the digest below was made without it, so the server
    // has to drop it before it checks.
    Start({"--memory", "--seed", TestSeedPath(), "--base-url", "http://api.example.test/"});
    EXPECT_NE(Server().AddressLine().find("http://api.example.test"), std::string::npos);
    // The digest of "http://api.example.test" + kTime + "test-key", worked out beforehand.
    const Answer known =
        Client().Get(std::string(kTime) + "&signature=fd06770835130b9e06aee866052c5666");
    // The other cases compute their digests with Md5Hex at run time. This one is a fixed text, so
    // it would also reveal a mistake in that function that client and server shared.
    EXPECT_EQ(known.Success(), "true") << known.body;
    // A client signing with the address it connects to is now refused.
    EXPECT_EQ(Call("time", "").Message(), kInvalid);
}

}  // namespace
}  // namespace devserver_test
