// The data store keeps text values under text keys in two scopes: the game's
// own store, and one store per user of the game. A request names the user's
// scope by sending "username" and "user_token"; without them it reaches the
// game's store.
#include <limits>

#include "tools/devserver/api/api_refusal.h"
#include "tools/devserver/api/endpoints/api_endpoints.h"
#include "tools/devserver/api/key_pattern.h"
#include "tools/devserver/base/integer_text.h"

namespace kestrove::devserver {

namespace {

constexpr std::int64_t kGameScope = 0;  // user IDs start at 1

// Either argument alone is enough to ask for the user's scope. A request with a username but no
// token is therefore refused by AuthenticatedUser, rather than quietly reading or writing the
// game's store.
std::int64_t Scope(ApiRequest& request) {
    if (request.Has("username") || request.Has("user_token")) {
        return request.AuthenticatedUser();
    }
    return kGameScope;
}

// Gives nullopt when there is no such row, which differs from an item that holds an empty string.
std::optional<std::string> StoredValue(ApiRequest& request, std::int64_t scope,
                                       const std::string& key) {
    Statement item(request.db,
                   "SELECT value FROM data_items WHERE game_id = ?1 AND user_id = ?2 AND key = ?3");
    item.BindAll(request.gameId, scope, key);
    if (!item.Step()) {
        return std::nullopt;
    }
    return item.Text(0);
}

// Turns a missing item into a refusal, for the operations that need one to exist.
std::string ExistingValue(ApiRequest& request, std::int64_t scope, const std::string& key) {
    auto value = StoredValue(request, scope, key);
    if (!value) {
        throw ApiRefusal("There is no item with the key passed in.");
    }
    return std::move(*value);
}

void Store(ApiRequest& request, std::int64_t scope, const std::string& key,
           const std::string& value) {
    Statement store(request.db,
                    "INSERT OR REPLACE INTO data_items (game_id, user_id, key, value)"
                    " VALUES (?1, ?2, ?3, ?4)");
    store.BindAll(request.gameId, scope, key, value).Run();
}

// `what` names the number in the refusal, so the caller can tell a bad stored value from a bad
// operand.
std::int64_t Number(const std::string& text, const char* what) {
    const auto number = ParseInteger(text);
    if (!number) {
        throw ApiRefusal(std::string("The ") + what +
                         " must be a whole number for this operation.");
    }
    return *number;
}

// Expects one of the four arithmetic names: whatever is not add, subtract or multiply is divided,
// so the caller must filter the names first. `current` is the left operand.
std::string Arithmetic(const std::string& operation, std::int64_t current, std::int64_t operand) {
    std::int64_t result = 0;
    bool overflow = false;
    if (operation == "add") {
        overflow = __builtin_add_overflow(current, operand, &result);
    } else if (operation == "subtract") {
        overflow = __builtin_sub_overflow(current, operand, &result);
    } else if (operation == "multiply") {
        overflow = __builtin_mul_overflow(current, operand, &result);
    } else {
        if (operand == 0) {
            throw ApiRefusal("The value cannot be divided by zero.");
        }
        // The one quotient that does not fit: the smallest number divided by -1.
        overflow = operand == -1 && current == std::numeric_limits<std::int64_t>::min();
        // The division is skipped on overflow, since evaluating it would be undefined behaviour.
        // Otherwise it truncates toward zero: -7 divided by 2 gives -3.
        result = overflow ? 0 : current / operand;
    }
    if (overflow) {
        throw ApiRefusal("The result of the operation is out of range.");
    }
    return std::to_string(result);
}

}  // namespace

nlohmann::json FetchData(ApiRequest& request) {
    // The scope is settled first, so bad credentials are refused before the key is looked at.
    const std::int64_t scope = Scope(request);
    return {{"data", ExistingValue(request, scope, request.NonEmptyText("key"))}};
}

nlohmann::json ListDataKeys(ApiRequest& request) {
    const std::int64_t scope = Scope(request);
    // An empty pattern lists every key, like no pattern at all.
    const std::string pattern = request.OptionalText("pattern").value_or("");
    // Selects every key in the scope; the pattern is applied to each row in the loop below, not in
    // the SQL.
    Statement keys(request.db,
                   "SELECT key FROM data_items WHERE game_id = ?1 AND user_id = ?2 ORDER BY key");
    keys.BindAll(request.gameId, scope);
    nlohmann::json list = nlohmann::json::array();
    while (keys.Step()) {
        std::string key = keys.Text(0);
        if (pattern.empty() || MatchesKeyPattern(pattern, key)) {
            list.push_back({{"key", std::move(key)}});
        }
    }
    return {{"keys", std::move(list)}};
}

nlohmann::json RemoveData(ApiRequest& request) {
    const std::int64_t scope = Scope(request);
    const std::string key = request.NonEmptyText("key");
    // Called for its refusal alone, the value being dropped: without it, removing an absent key
    // would succeed silently, as the DELETE would just match no row.
    ExistingValue(request, scope, key);
    Statement remove(request.db,
                     "DELETE FROM data_items WHERE game_id = ?1 AND user_id = ?2 AND key = ?3");
    remove.BindAll(request.gameId, scope, key).Run();
    return nlohmann::json::object();
}

nlohmann::json SetData(ApiRequest& request) {
    const std::int64_t scope = Scope(request);
    const std::string key = request.NonEmptyText("key");
    // Text rather than NonEmptyText, so an empty value can be stored; just an absent "data" is
    // refused.
    Store(request, scope, key, request.Text("data"));
    return nlohmann::json::object();
}

nlohmann::json UpdateData(ApiRequest& request) {
    const std::int64_t scope = Scope(request);
    const std::string key = request.NonEmptyText("key");
    // The extension's update-from-file actions send their operand as "data" rather than "value".
    const std::string value =
        request.Has("data") && !request.Has("value") ? request.Text("data") : request.Text("value");
    const std::string operation = request.Text("operation");
    // An update never creates an item: a missing key is refused here, even for append. This also
    // comes before the operation's name is checked, so a missing key is reported ahead of an
    // unknown operation.
    const std::string current = ExistingValue(request, scope, key);

    // With "ab" stored and "cd" sent, append gives "abcd" and prepend "cdab".
    std::string updated;
    if (operation == "append") {
        updated = current + value;
    } else if (operation == "prepend") {
        updated = value + current;
    } else if (operation == "add" || operation == "subtract" || operation == "multiply" ||
               operation == "divide") {
        // The stored value goes on the left: with "10" stored and "3" sent, subtract gives "7" and
        // divide "3". Both texts must parse as integers, so an item holding an empty string is
        // refused rather than taken as 0.
        updated = Arithmetic(operation, Number(current, "stored value"), Number(value, "value"));
    } else {
        throw ApiRefusal(
            "The operation must be add, subtract, multiply, divide, append or prepend.");
    }
    // Reached just when the new value was computed; each refusal above leaves the stored item as
    // it was.
    Store(request, scope, key, updated);
    return {{"data", updated}};
}

}  // namespace kestrove::devserver
