// Why a signature did not match, told from the request alone: the server's
// scheme, the address the client sent the request to and the key it signed with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/devserver/api/signature_check.h"
#include "tools/devserver/api/signature_hint.h"

namespace kestrove::devserver {
namespace {

// The target still lacks its signature: the test signs exactly this text and then appends
// "&signature=" with the digest, as a client would.
constexpr std::string_view kTarget = "/api/game/v1_2/time/?game_id=1&user_token=t";
constexpr std::string_view kKey = "game-key";

enum class Address { Same, Other };
enum class Key { Wrong, Empty, Right };

// One failed request, described by how the client differs from the server, together with the
// pieces of text that both answers must contain.
struct HintCase {
    std::string name;
    const char* scheme;  // the server's
    Address address;
    Key key;
    std::vector<std::string> named;  // SCHEME stands for the server's scheme
    std::vector<std::string> brief;  // in the console's few words
};

void PrintTo(const HintCase& test, std::ostream* out) {
    *out << test.name;
}

std::string WithScheme(std::string text, const std::string& scheme) {
    for (std::size_t at; (at = text.find("SCHEME")) != std::string::npos;) {
        text.replace(at, 6, scheme);
    }
    return text;
}

class SignatureHintTable : public ::testing::TestWithParam<HintCase> {};

TEST_P(SignatureHintTable, NamesTheCauseAndTheCommandThatMendsIt) {
    const HintCase& test = GetParam();
    const std::string scheme = test.scheme;
    const std::string base = scheme + "127.0.0.1:8443";
    const std::string host = test.address == Address::Same ? "127.0.0.1:8443" : "localhost:8443";
    const std::string key = test.key == Key::Right   ? std::string(kKey)
                            : test.key == Key::Empty ? std::string()
                                                     : std::string("another-key");
    // Signed over the address the client used, not over base. With Address::Same the two are equal
    // and only the key can spoil the signature.
    const std::string signature = ExpectedSignature(scheme + host, kTarget, key);
    const nlohmann::json explained = ExplainInvalidSignature(
        base, host, std::string(kTarget) + "&signature=" + signature, kKey, 1);
    const std::string hint = explained["hint"];
    const std::string brief = explained["brief"];
    for (const std::string& part : test.named) {
        EXPECT_NE(hint.find(WithScheme(part, scheme)), std::string::npos)
            << WithScheme(part, scheme) << "\n  in: " << hint;
    }
    for (const std::string& part : test.brief) {
        EXPECT_NE(brief.find(WithScheme(part, scheme)), std::string::npos)
            << WithScheme(part, scheme) << "\n  in: " << brief;
    }
    EXPECT_LT(brief.size(), hint.size());
    // Never the other scheme, and never the build setting a game maker does not use.
    const std::string otherScheme = scheme == "https://" ? "http://" : "https://";
    EXPECT_EQ(hint.find(otherScheme), std::string::npos) << hint;
    EXPECT_EQ(hint.find("KESTROVE_BASE_URL"), std::string::npos) << hint;
    // With the right key the address is the only cause, so a word about the key would send the
    // reader after the wrong thing.
    if (test.key == Key::Right) {
        EXPECT_EQ(hint.find("private key"), std::string::npos) << hint;
        EXPECT_EQ(brief.find("private key"), std::string::npos) << brief;
    }
}

// Five causes for each of two schemes give ten cases. The same address with the right key is
// absent because that signature would be valid and leave nothing to explain.
std::vector<HintCase> Cases() {
    std::vector<HintCase> cases;
    for (const char* scheme : {"http://", "https://"}) {
        // Test names may hold only letters, digits and underscores, so the scheme enters as a
        // word, as in "HttpsSameAddressWrongKey". It also keeps the names of the two rounds apart,
        // as they must be unique.
        const std::string prefix = std::string(scheme) == "https://" ? "Https" : "Http";
        auto add = [&](const char* name, Address address, Key key, std::vector<std::string> named,
                       std::vector<std::string> brief) {
            cases.push_back(
                {prefix + name, scheme, address, key, std::move(named), std::move(brief)});
        };
        add("SameAddressWrongKey", Address::Same, Key::Wrong,
            {"private key most likely differs", "game 1"},
            {"private key most likely differs from game 1's"});
        add("SameAddressEmptyKey", Address::Same, Key::Empty, {"empty private key", "game 1"},
            {"empty private key"});
        add("OtherAddressRightKey", Address::Other, Key::Right,
            {"signs with SCHEMElocalhost:8443", "--base-url SCHEMElocalhost:8443",
             "-DKESTROVE_LOCAL_URL=SCHEME127.0.0.1:8443", "--local-url SCHEME127.0.0.1:8443"},
            {"signed for SCHEMElocalhost:8443", "this server signs with SCHEME127.0.0.1:8443"});
        // Two things differ here, so the texts only say that the key may differ, where the same
        // address makes it most likely.
        add("OtherAddressWrongKey", Address::Other, Key::Wrong,
            {"was sent to localhost:8443", "-DKESTROVE_LOCAL_URL=SCHEME127.0.0.1:8443",
             "--base-url SCHEMElocalhost:8443", "private key may differ"},
            {"sent to localhost:8443", "signs with SCHEME127.0.0.1:8443",
             "private key may differ"});
        // The address differs too, but only the empty key has to be named.
        add("OtherAddressEmptyKey", Address::Other, Key::Empty, {"empty private key", "game 1"},
            {"empty private key"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Servers, SignatureHintTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kestrove::devserver
