/*
 * Finds the likeliest reason for a signature that did not match, by signing the same target again
 * under typical mistakes and seeing which result equals the one sent. The form of the signature is
 * tested first, then the address the request was sent to, then an empty key and a stray slash;
 * what is left is put down to the private key. Each case sets a full hint and a brief one, and
 * both go into the JSON with a masked form of the signed text.
 */
#include "tools/devserver/api/signature_hint.h"

#include <algorithm>
#include <string>

#include "tools/devserver/api/request_summary.h"
#include "tools/devserver/api/signature_check.h"
#include "tools/devserver/base/ascii_lowercase.h"

namespace kestrove::devserver {

namespace {

// Must stay the same as the marker in CheckSignature, or the two would split a target at different
// places.
constexpr std::string_view kMarker = "&signature=";

// Capitals are refused here on purpose of the caller's order: it tells a digest in capitals apart
// from other malformed text.
bool IsDigest(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// "http://" or "https://" of a base URL: a client reached this server with the
// same scheme as the address it signs with names, so a hint names it too.
std::string SchemeOf(std::string_view baseUrl) {
    const std::size_t scheme = baseUrl.find("://");
    return scheme == std::string_view::npos ? "http://"
                                            : std::string(baseUrl.substr(0, scheme + 3));
}

// "host:port" of a base URL such as "http://127.0.0.1:8080".
std::string_view Authority(std::string_view baseUrl) {
    if (const std::size_t scheme = baseUrl.find("://"); scheme != std::string_view::npos) {
        baseUrl.remove_prefix(scheme + 3);
    }
    // Without a slash find() gives npos and the whole rest is kept.
    return baseUrl.substr(0, baseUrl.find('/'));
}

// An IPv6 address has colons of its own. In "[::1]" a bracket follows the last colon, so there is
// no port; in "[::1]:8080" none follows, so there is one.
bool HasPort(std::string_view authority) {
    const std::size_t colon = authority.rfind(':');
    return colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos;
}

// Whether two "host[:port]" name the same address as texts, with the scheme's
// default port where none is given.
bool SameAuthority(std::string_view a, std::string_view b, std::string_view defaultPort) {
    // defaultPort brings its colon along. With ":80", "Example.com" and "example.com:80" both
    // become "example.com:80".
    std::string left = AsciiLowercase(a);
    std::string right = AsciiLowercase(b);
    if (!HasPort(left)) {
        left += defaultPort;
    }
    if (!HasPort(right)) {
        right += defaultPort;
    }
    return left == right;
}

bool IsLoopbackName(std::string_view authority) {
    // The port is cut off at the last colon, which HasPort has shown to lie outside the brackets.
    const std::string host(
        authority.substr(0, HasPort(authority) ? authority.rfind(':') : authority.size()));
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

// How a game maker builds the module for an address, in the guide's words.
std::string BuildFor(std::string_view url) {
    const std::string address(url);
    return "build the module for it (-DKESTROVE_LOCAL_URL=" + address +
           ", or scripts/build-windows.sh --local-url " + address + ")";
}

constexpr const char* kEmptyKeyBrief = "signed with an empty private key";

std::string EmptyKeyHint(const std::string& game) {
    return "The client signs with an empty private key: set the module's \"Private Key\" "
           "property (or action 39) to game " +
           game + "'s private key from the seed.";
}

// signsWithHost says that the signature matched the address the request was sent to. The key is
// then known to be right and the address is the whole cause; otherwise the address is a known
// difference, and the key stays in doubt.
std::string AddressHint(std::string_view baseUrl, std::string_view requestHost,
                        bool signsWithHost) {
    const std::string clientUrl = SchemeOf(baseUrl) + std::string(requestHost);
    const std::string base(baseUrl);
    std::string hint;
    if (signsWithHost) {
        hint = "The client signs with " + clientUrl +
               ", the address it sent the request to, but this server signs with " + base +
               ". Start kestrove-devserver with --base-url " + clientUrl + ", or " +
               BuildFor(base) + ".";
    } else {
        hint = "The request was sent to " + std::string(requestHost) +
               ", but this server signs with " + base +
               ": a module signs with the address it was built for, so " + BuildFor(base) +
               " or start kestrove-devserver with --base-url " + clientUrl +
               ". The signature does not match " + clientUrl +
               " either, so the private key may differ as well.";
    }
    // The caller comes here after SameAuthority has failed, so two loopback addresses still differ
    // as texts.
    if (IsLoopbackName(requestHost) && IsLoopbackName(Authority(baseUrl))) {
        hint +=
            " (localhost and 127.0.0.1 reach the same server, but they are different texts "
            "to sign.)";
    }
    return hint;
}

}  // namespace

// Meant for a signature that CheckSignature found invalid: the last case concludes by elimination
// and would blame the key even for a valid one.
nlohmann::json ExplainInvalidSignature(std::string_view baseUrl, std::string_view requestHost,
                                       std::string_view target, std::string_view privateKey,
                                       std::int64_t gameId) {
    const std::size_t at = target.rfind(kMarker);
    // Without a marker this is the whole target, and the signature counts as empty: the hint then
    // speaks of 0 characters.
    const std::string_view unsignedTarget = target.substr(0, at);
    const std::string_view given =
        at == std::string_view::npos ? std::string_view() : target.substr(at + kMarker.size());
    const std::string expected = ExpectedSignature(baseUrl, unsignedTarget, privateKey);
    const std::string game = std::to_string(gameId);
    const std::string_view defaultPort = SchemeOf(baseUrl) == "https://" ? ":443" : ":80";

    std::string hint;
    std::string brief;  // the hint in a few words, for the console's line
    const std::string base(baseUrl);
    // The form comes first because a malformed signature cannot equal any of the digests computed
    // below.
    if (!IsDigest(given)) {
        // Lowering the text and finding the expected digest proves both address and key right, so
        // the capitals are the whole cause.
        if (AsciiLowercase(given) == expected) {
            hint =
                "The signature is right but written in capitals: send the MD5 digest as 32 "
                "lowercase hexadecimal digits.";
            brief = "right, but in capitals";
        } else {
            hint =
                "The signature must be an MD5 digest written as 32 lowercase hexadecimal digits; "
                "this one has " +
                std::to_string(given.size()) + " characters.";
            brief = "not 32 lowercase hexadecimal digits";
        }
    } else if (!requestHost.empty() &&
               !SameAuthority(requestHost, Authority(baseUrl), defaultPort)) {
        const std::string clientUrl = SchemeOf(baseUrl) + std::string(requestHost);
        // Tried with the client's address, since that is what such a client would have signed. The
        // empty key goes before the real one, so it is the cause named if the game's own key is
        // empty too.
        if (given == ExpectedSignature(clientUrl, unsignedTarget, "")) {
            hint = EmptyKeyHint(game);
            brief = kEmptyKeyBrief;
        } else {
            const bool signsWithHost =
                given == ExpectedSignature(clientUrl, unsignedTarget, privateKey);
            hint = AddressHint(baseUrl, requestHost, signsWithHost);
            brief = signsWithHost
                        ? "signed for " + clientUrl + ", but this server signs with " + base
                        : "sent to " + std::string(requestHost) + ", but this server signs with " +
                              base + "; the private key may differ too";
        }
    } else if (given == ExpectedSignature(baseUrl, unsignedTarget, "")) {
        // The same mistake, now with this server's address, which the client shares.
        hint = EmptyKeyHint(game);
        brief = kEmptyKeyBrief;
    } else if (given == ExpectedSignature(base + "/", unsignedTarget, privateKey)) {
        hint = "The client signs with a slash after the base URL (" + base + "/); sign with " +
               base + ", without it.";
        brief = "signed with a slash after " + base;
    } else {
        hint =
            "The address is the one this server signs with, so the private key most likely "
            "differs: the client must sign with game " +
            game +
            "'s private key from the seed (the module's \"Private Key\" property, or action "
            "39). Otherwise the request was changed after it was signed.";
        brief =
            "the address is the one this server signs with, so the private key most likely "
            "differs from game " +
            game + "'s";
    }
    // The signed text shows how the parts are joined, with the token masked and the key named
    // instead of shown. Hashing it as it stands therefore does not give the expected signature.
    return {
        {"signed_text", base + MaskTokens(unsignedTarget) + "[private key of game " + game + "]"},
        {"base_url", baseUrl},
        {"request_host", requestHost},
        {"hint", hint},
        {"brief", brief},
    };
}

}  // namespace kestrove::devserver
