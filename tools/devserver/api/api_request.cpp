/*
 * Reads typed arguments out of the decoded query and refuses the request by throwing ApiRefusal
 * when one is absent or malformed. The stricter readers build on the looser ones, so an endpoint
 * picks its rule by the method it calls and needs no checks of its own for presence or format.
 */
#include "tools/devserver/api/api_request.h"

#include "tools/devserver/api/api_refusal.h"
#include "tools/devserver/api/refusal_explanation.h"
#include "tools/devserver/base/integer_text.h"

namespace kestrove::devserver {

std::optional<std::string> ApiRequest::OptionalText(std::string_view name) const {
    const auto found = args_.find(name);
    if (found == args_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::string ApiRequest::Text(std::string_view name) const {
    auto value = OptionalText(name);
    if (!value) {
        throw ApiRefusal("You must enter the \"" + std::string(name) +
                         "\" argument with the request.");
    }
    return std::move(*value);
}

std::string ApiRequest::NonEmptyText(std::string_view name) const {
    // An absent argument is already refused by Text, with a different message from the one for an
    // empty value.
    std::string value = Text(name);
    if (value.empty()) {
        throw ApiRefusal("The \"" + std::string(name) + "\" argument must not be empty.");
    }
    return value;
}

std::optional<std::int64_t> ApiRequest::OptionalInteger(std::string_view name) const {
    const auto text = OptionalText(name);
    if (!text) {
        return std::nullopt;
    }
    // A present but empty value goes through the parser too; it is not treated as absent.
    const auto value = ParseInteger(*text);
    if (!value) {
        throw ApiRefusal("The \"" + std::string(name) +
                         "\" argument must be a whole number that fits in 64 bits.");
    }
    return value;
}

std::int64_t ApiRequest::Integer(std::string_view name) const {
    // OptionalInteger gives nullopt just for an absent argument and throws for a malformed one, so
    // after this check the dereference below has a value.
    if (!Has(name)) {
        throw ApiRefusal("You must enter the \"" + std::string(name) +
                         "\" argument with the request.");
    }
    return *OptionalInteger(name);
}

std::int64_t ApiRequest::AuthenticatedUser() const {
    const auto username = OptionalText("username");
    const auto token = OptionalText("user_token");
    // One of the two alone is refused like neither; an empty value counts as present and goes on
    // to the lookup.
    if (!username || !token) {
        throw ApiRefusal("You must enter a username and a user_token with the request.");
    }
    Statement user(db, "SELECT id FROM users WHERE username = ?1 AND token = ?2");
    user.BindAll(*username, *token);
    if (!user.Step()) {
        throw ApiRefusal("No such user with the credentials passed in could be found.",
                         ExplainUnknownCredentials(db, *username, *token));
    }
    return user.Integer(0);
}

}  // namespace kestrove::devserver
