/*
 * Composes a request's path and query in one pass: the builder starts with the path and game ID,
 * then takes the identity, then the parameters in the description's order. Configuration comes
 * only from the snapshot passed in, so composing needs no lock and cannot mix two sign-ins.
 */
#include "extension/compose.h"

#include "extension/query.h"
#include "extension/url_encode.h"

namespace {

// PlayerOrGuest needs both halves of the player's identity: a username without a token falls back
// to the guest name, and with no guest name either, no identity is written. Player and Guest pass
// on their values unchecked, even empty ones.
void WriteIdentity(QueryBuilder& query, Identity identity, const ConfigSnapshot& config) {
    const bool playerStored = !config.username.empty() && !config.userToken.empty();
    if (identity == Identity::Player || (identity == Identity::PlayerOrGuest && playerStored)) {
        query.Raw("username", config.username).Raw("user_token", config.userToken);
    } else if (identity == Identity::Guest ||
               (identity == Identity::PlayerOrGuest && !config.guestName.empty())) {
        query.Raw("guest", config.guestName);
    }
}

void WriteParameter(QueryBuilder& query, const QueryParameter& parameter,
                    const RequestArgument& argument) {
    switch (parameter.rule) {
        case Rule::Text:
            query.Text(parameter.name, argument.text);
            break;
        case Rule::TextUnlessEmpty: {
            // Tested on the encoded form: a text that begins with NUL encodes to nothing.
            const WideString encoded = UrlEncode(argument.text);
            if (!encoded.empty()) {
                query.Raw(parameter.name, encoded);
            }
            break;
        }
        case Rule::Integer:
            query.Integer(parameter.name, argument.integer);
            break;
        case Rule::IntegerUnlessMinusOne:
            query.OptionalInteger(parameter.name, argument.integer);
            break;
        case Rule::FileContent:
            query.Raw(parameter.name, argument.text);
            break;
        case Rule::Fixed:
            // The value comes from the description, so the argument is ignored.
            query.Ascii(parameter.name, parameter.value);
            break;
    }
}

}  // namespace

WideString ComposeRequest(const RequestDescription& request, const ConfigSnapshot& config,
                          const RequestArguments& arguments) {
    QueryBuilder query(request.path, config.gameId);
    WriteIdentity(query, request.identity, config);
    static const RequestArgument kMissing(std::int32_t{0});
    for (const QueryParameter& parameter : request.Parameters()) {
        const auto index = static_cast<std::size_t>(parameter.argument);
        // An index that is negative or past the end reads kMissing: with two arguments, index 2
        // gives integer 0, which IntegerUnlessMinusOne does not treat as absent.
        WriteParameter(
            query, parameter,
            parameter.argument >= 0 && index < arguments.size() ? arguments[index] : kMissing);
    }
    return query.Take();
}
