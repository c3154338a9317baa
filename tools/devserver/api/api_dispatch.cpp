/*
 * Takes a raw request target through a fixed series of gates: path to endpoint, query to
 * arguments, game ID to private key, then the signature, and at last the endpoint itself. The
 * first gate that fails ends the request with a refusal. One ApiAnswer is filled in along the way,
 * so a refusal keeps what earlier gates recorded, such as the signature verdict. Endpoints refuse
 * by throwing ApiRefusal, which is turned into the same kind of answer here.
 */
#include "tools/devserver/api/api_dispatch.h"

#include <nlohmann/json.hpp>

#include "tools/devserver/api/api_refusal.h"
#include "tools/devserver/api/endpoints/api_endpoints.h"
#include "tools/devserver/api/query_decoding.h"
#include "tools/devserver/api/refusal_explanation.h"
#include "tools/devserver/api/signature_check.h"
#include "tools/devserver/api/signature_hint.h"
#include "tools/devserver/base/integer_text.h"

namespace kestrove::devserver {

namespace {

constexpr std::string_view kApiRoot = "/api/game/v1_2/";

// Takes the answer by value, so its status, signature and hint survive. The explanation goes into
// its own field and never into the body.
ApiAnswer Refused(ApiAnswer answer, const std::string& message, std::string explanation = "") {
    answer.body = FailureBody(message);
    answer.success = false;
    answer.message = message;
    answer.explanation = std::move(explanation);
    return answer;
}

EndpointHandler EndpointFor(std::string_view path) {
    if (!path.starts_with(kApiRoot)) {
        return nullptr;
    }
    std::string_view resource = path.substr(kApiRoot.size());
    // Drops one trailing slash: "/api/game/v1_2/scores/" is looked up as "scores", but "scores//"
    // becomes "scores/" and finds nothing.
    if (resource.ends_with('/')) {
        resource.remove_suffix(1);
    }
    return FindEndpoint(resource);
}

std::optional<std::string> PrivateKey(ServiceStore& store, std::int64_t gameId) {
    return store.WithDatabase([&](Database& db) -> std::optional<std::string> {
        Statement game(db, "SELECT private_key FROM games WHERE id = ?1");
        game.Bind(1, gameId);
        if (!game.Step()) {
            return std::nullopt;
        }
        return game.Text(0);
    });
}

}  // namespace

std::string FailureBody(const std::string& message) {
    const nlohmann::json body = {{"response", {{"success", "false"}, {"message", message}}}};
    // Messages may quote request text, which is not always UTF-8.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ApiAnswer AnswerApiRequest(ServiceStore& store, const ServiceClock& clock, std::string_view baseUrl,
                           std::string_view target, std::string_view requestHost) {
    // Declared outside the try so that the handlers at the end still see the signature verdict
    // when an endpoint throws.
    ApiAnswer answer;
    try {
        const std::size_t questionMark = target.find('?');
        const std::string_view path = target.substr(0, questionMark);
        const std::string_view query =
            questionMark == std::string_view::npos ? "" : target.substr(questionMark + 1);

        // Resolved before the query is read, so an unknown path gets 404 whatever its arguments;
        // the refusals that follow keep status 200.
        const EndpointHandler endpoint = EndpointFor(path);
        if (!endpoint) {
            answer.status = 404;
            return Refused(answer, "The API endpoint you requested does not exist.");
        }
        const auto args = DecodeQuery(query);
        if (!args) {
            return Refused(answer,
                           "The request could not be decoded: a query holds a broken percent "
                           "escape or text that is not UTF-8.");
        }
        const auto gameText = args->find("game_id");
        if (gameText == args->end() || gameText->second.empty()) {
            return Refused(answer, "You must enter a game ID with any request.");
        }
        const auto gameId = ParseInteger(gameText->second);
        // An ID that is not an integer and one without a game both end as nullopt, and so share
        // one refusal.
        const auto privateKey = gameId ? PrivateKey(store, *gameId) : std::nullopt;
        if (!privateKey) {
            return Refused(answer, "The game ID you passed in does not point to a valid game.",
                           store.WithDatabase([&](Database& db) {
                               return ExplainUnknownGame(db, gameText->second);
                           }));
        }

        // Works on the target as it arrived, not on the decoded arguments.
        const SignatureVerdict verdict = CheckSignature(baseUrl, target, *privateKey);
        answer.signature = VerdictName(verdict);
        if (verdict == SignatureVerdict::Missing) {
            return Refused(answer, "You must enter a signature with any request.");
        }
        if (verdict == SignatureVerdict::Invalid) {
            answer.signatureHint =
                ExplainInvalidSignature(baseUrl, requestHost, target, *privateKey, *gameId);
            return Refused(answer, "The signature you entered for the request is invalid.");
        }

        return store.WithDatabase([&](Database& db) {
            Transaction transaction(db);
            ApiRequest request(db, *args, *gameId, clock.Now());
            nlohmann::json members = endpoint(request);
            // Set after the endpoint returns, so it replaces any "success" member the endpoint
            // gave; the value is the text "true", not a boolean.
            members["success"] = "true";
            // dump() throws on text that is not UTF-8. That happens before the commit, so the
            // request ends as a 500 with nothing stored.
            answer.body = nlohmann::json{{"response", std::move(members)}}.dump();
            // Committed only once the answer exists, so a failure anywhere
            // before leaves the store untouched.
            transaction.Commit();
            answer.success = true;
            return answer;
        });
    } catch (const ApiRefusal& refusal) {
        // This handler must come before the one for std::exception, from which ApiRefusal derives;
        // otherwise each refusal would become a 500 and lose its message.
        return Refused(answer, refusal.what(), refusal.Explanation());
    } catch (const std::exception&) {
        answer.status = 500;
        return Refused(answer, "The service could not handle the request.");
    }
}

}  // namespace kestrove::devserver
