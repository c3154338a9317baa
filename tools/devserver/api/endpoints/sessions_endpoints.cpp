// A session belongs to one user in one game. It stays open while it is pinged:
// a session whose last ping (or opening) is older than kSessionLifetime has
// expired and counts as closed.
#include "tools/devserver/api/api_refusal.h"
#include "tools/devserver/api/endpoints/api_endpoints.h"
#include "tools/devserver/store/session_lifetime.h"

namespace kestrove::devserver {

namespace {

bool SessionIsOpen(ApiRequest& request, std::int64_t user) {
    Statement session(request.db,
                      "SELECT last_ping FROM sessions WHERE game_id = ?1 AND user_id = ?2");
    session.BindAll(request.gameId, user);
    return session.Step() && request.now - session.Integer(0) <= kSessionLifetime;
}

void RequireOpenSession(ApiRequest& request, std::int64_t user) {
    if (!SessionIsOpen(request, user)) {
        throw ApiRefusal("There is no open session for the user.");
    }
}

}  // namespace

nlohmann::json OpenSession(ApiRequest& request) {
    const std::int64_t user = request.AuthenticatedUser();
    // Opening again replaces the old session, as a game that restarts expects.
    Statement open(request.db,
                   "INSERT OR REPLACE INTO sessions (game_id, user_id, opened, last_ping, status)"
                   " VALUES (?1, ?2, ?3, ?3, 'active')");
    open.BindAll(request.gameId, user, request.now).Run();
    return nlohmann::json::object();
}

nlohmann::json PingSession(ApiRequest& request) {
    const std::int64_t user = request.AuthenticatedUser();
    const auto status = request.OptionalText("status");
    if (status && *status != "active" && *status != "idle") {
        throw ApiRefusal("The status must be \"active\" or \"idle\".");
    }
    RequireOpenSession(request, user);
    Statement ping(request.db,
                   "UPDATE sessions SET last_ping = ?1, status = COALESCE(?2, status)"
                   " WHERE game_id = ?3 AND user_id = ?4");
    ping.BindAll(request.now, status, request.gameId, user).Run();
    return nlohmann::json::object();
}

nlohmann::json CheckSession(ApiRequest& request) {
    RequireOpenSession(request, request.AuthenticatedUser());
    return nlohmann::json::object();
}

nlohmann::json CloseSession(ApiRequest& request) {
    const std::int64_t user = request.AuthenticatedUser();
    RequireOpenSession(request, user);
    Statement close(request.db, "DELETE FROM sessions WHERE game_id = ?1 AND user_id = ?2");
    close.BindAll(request.gameId, user).Run();
    return nlohmann::json::object();
}

}  // namespace kestrove::devserver
