/*
 * Prepares a request's target for people to read, in two ways that share the token's argument name
 * and the mask. The summary decodes the query into a JSON object and picks the player from it. The
 * masking walks over the raw text instead and replaces the token's value alone, so the rest can be
 * compared byte for byte with what was sent.
 */
#include "tools/devserver/api/request_summary.h"

#include "tools/devserver/api/query_decoding.h"

namespace kestrove::devserver {

namespace {

constexpr std::string_view kTokenArgument = "user_token";

}  // namespace

RequestSummary SummarizeTarget(std::string_view target) {
    RequestSummary summary;
    const std::size_t questionMark = target.find('?');
    summary.path = std::string(target.substr(0, questionMark));
    // A target without a query decodes to no arguments, which gives an empty object and not the
    // null of an undecodable one.
    const auto args =
        DecodeQuery(questionMark == std::string_view::npos ? "" : target.substr(questionMark + 1));
    if (!args) {
        summary.arguments = nullptr;
        return summary;
    }
    summary.arguments = nlohmann::json::object();
    for (const auto& [name, value] : *args) {
        summary.arguments[name] = name == kTokenArgument ? std::string(kMasked) : value;
    }
    // "username" wins over "guest" when both are sent.
    if (const auto user = args->find("username"); user != args->end()) {
        summary.player = user->second;
    } else if (const auto guest = args->find("guest"); guest != args->end()) {
        summary.player = guest->second + " (guest)";
    }
    return summary;
}

std::string MaskTokens(std::string_view target) {
    const std::size_t questionMark = target.find('?');
    if (questionMark == std::string_view::npos) {
        return std::string(target);
    }
    std::string masked(target.substr(0, questionMark + 1));
    std::string_view query = target.substr(questionMark + 1);
    bool first = true;
    // Empty pieces are kept, unlike in DecodeQuery: after "a=1&" one more round with an empty
    // query writes the final "&".
    while (true) {
        const std::size_t end = query.find('&');
        const std::string_view piece = query.substr(0, end);
        const std::size_t equals = piece.find('=');
        masked += first ? "" : "&";
        first = false;
        // The name is compared decoded, as the service reads it ("user%5Ftoken" too).
        if (equals != std::string_view::npos &&
            DecodeFormComponent(piece.substr(0, equals)) == kTokenArgument) {
            // The name stays as it was written: "user%5Ftoken=abc" becomes "user%5Ftoken=****".
            masked.append(piece.substr(0, equals + 1)).append(kMasked);
        } else {
            masked.append(piece);
        }
        if (end == std::string_view::npos) {
            break;
        }
        query.remove_prefix(end + 1);
    }
    return masked;
}

}  // namespace kestrove::devserver
