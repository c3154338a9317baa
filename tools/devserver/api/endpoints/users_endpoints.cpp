/*
 * Answers lookups of users with their stored record as JSON, and stamps the login time when a user
 * authenticates. A lookup chooses its condition by ID or by name, steps to one row and hands that
 * row to the record builder, which reads the columns by position. The column list and the builder
 * therefore have to change together.
 */
#include "tools/devserver/api/api_refusal.h"
#include "tools/devserver/api/avatar_url.h"
#include "tools/devserver/api/endpoints/api_endpoints.h"
#include "tools/devserver/api/relative_time.h"

namespace kestrove::devserver {

namespace {

// Ends in a blank because the callers append their WHERE clause directly.
constexpr const char* kUserColumns =
    "SELECT id, type, username, status, developer_name, developer_website,"
    " developer_description, signed_up, last_logged_in FROM users ";

// The row must be one that Step() has just delivered. Both times are given twice, as relative text
// and as the raw number.
nlohmann::json UserRecord(const Statement& row, std::int64_t now) {
    const std::int64_t id = row.Integer(0);
    const std::string username = row.Text(2);
    return {
        {"id", std::to_string(id)},
        {"type", row.Text(1)},
        {"username", username},
        {"avatar_url", AvatarUrl(id, username)},
        {"status", row.Text(3)},
        {"developer_name", row.Text(4)},
        {"developer_website", row.Text(5)},
        {"developer_description", row.Text(6)},
        {"signed_up", RelativeTime(row.Integer(7), now)},
        {"signed_up_timestamp", row.Integer(7)},
        {"last_logged_in", RelativeTime(row.Integer(8), now)},
        {"last_logged_in_timestamp", row.Integer(8)},
    };
}

}  // namespace

nlohmann::json AuthenticateUser(ApiRequest& request) {
    const std::int64_t user = request.AuthenticatedUser();
    Statement seen(request.db, "UPDATE users SET last_logged_in = ?1 WHERE id = ?2");
    seen.BindAll(request.now, user).Run();
    return nlohmann::json::object();
}

nlohmann::json FetchUsers(ApiRequest& request) {
    std::optional<Statement> lookup;
    // The ID wins when both arguments are sent; the name is then not looked at.
    if (const auto id = request.OptionalInteger("user_id")) {
        lookup.emplace(request.db, std::string(kUserColumns) + "WHERE id = ?1");
        lookup->Bind(1, *id);
    } else if (const auto name = request.OptionalText("username")) {
        lookup.emplace(request.db, std::string(kUserColumns) + "WHERE username = ?1");
        lookup->Bind(1, *name);
    } else {
        throw ApiRefusal("You must enter a username or a user_id with the request.");
    }
    if (!lookup->Step()) {
        throw ApiRefusal("No such user could be found.");
    }
    return {{"users", nlohmann::json::array({UserRecord(*lookup, request.now)})}};
}

}  // namespace kestrove::devserver
