// Open play sessions, one per user in a game. They last two minutes past
// their last ping, so a seed holds none.
#include <nlohmann/json.hpp>

#include "tools/devserver/store/session_lifetime.h"
#include "tools/devserver/store/tables/stored_tables.h"

namespace kestrove::devserver {

namespace {

// Negative once the session has expired: it then counts as closed.
void AddExpiry(nlohmann::json& session, std::int64_t now) {
    session["expires_in"] = session["last_ping"].get<std::int64_t>() + kSessionLifetime - now;
}

constexpr Column kSessionsColumns[] = {
    {.name = "game_id"},
    {.name = "user_id"},
    {.name = "opened", .kind = ValueKind::Time},
    {.name = "last_ping", .kind = ValueKind::Time},
    {.name = "status", .kind = ValueKind::Text},
};

}  // namespace

constinit const TableDescription kSessionsTable{
    .name = "sessions",
    .columns = kSessionsColumns,
    .primaryKey = "game_id, user_id",
    .viewName = "sessions",
    .viewOrder = "game_id, user_id",
    .viewExtras = AddExpiry,
};

}  // namespace kestrove::devserver
