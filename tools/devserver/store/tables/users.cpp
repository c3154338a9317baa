// The service's users, shared by all its games.
#include <algorithm>
#include <string>

#include "tools/devserver/base/ascii_lowercase.h"
#include "tools/devserver/store/seed_entry.h"
#include "tools/devserver/store/tables/stored_tables.h"

namespace kestrove::devserver {

namespace {

void CheckUser(const SeedEntry& user, SeenKeys& seen) {
    const std::string name = user.Text("username");
    if (const auto earlier = seen.Earlier(AsciiLowercase(name), user)) {
        user.Fail("username", "\"" + name + "\" is already the name of " + *earlier);
    }
}

// The view leaves out the developer's texts, which the dashboard does not show.
constexpr Column kUsersColumns[] = {
    // From 1: user 0 stands for no user, as the game's own scope of the data store.
    {.name = "id", .isId = true, .lowest = 1},
    {.name = "username", .kind = ValueKind::Text, .constraint = "UNIQUE COLLATE NOCASE"},
    {.name = "token", .kind = ValueKind::Text},
    {.name = "type", .kind = ValueKind::Text, .presence = Presence::Defaulted, .fallback = "User"},
    {.name = "status",
     .kind = ValueKind::Text,
     .presence = Presence::Defaulted,
     .fallback = "Active"},
    {.name = "developer_name",
     .kind = ValueKind::Text,
     .presence = Presence::Defaulted,
     .shown = false},
    {.name = "developer_website",
     .kind = ValueKind::Text,
     .presence = Presence::Defaulted,
     .shown = false},
    {.name = "developer_description",
     .kind = ValueKind::Text,
     .presence = Presence::Defaulted,
     .shown = false},
    {.name = "signed_up", .kind = ValueKind::Time, .presence = Presence::Defaulted},
    {.name = "last_logged_in", .kind = ValueKind::Time, .presence = Presence::Defaulted},
};

}  // namespace

constinit const TableDescription kUsersTable{
    .name = "users",
    .columns = kUsersColumns,
    .list = "users",
    .entry = "a user",
    .noun = "user",
    .exportOrder = "id",
    .rule = CheckUser,
    .viewName = "users",
    .viewOrder = "id",
};

}  // namespace kestrove::devserver
