// The data store: text values under text keys, in a game's own scope (user
// 0) or in the scope of one of its users.
#include <string>

#include "tools/devserver/store/seed_entry.h"
#include "tools/devserver/store/tables/stored_tables.h"

namespace kestrove::devserver {

namespace {

void CheckKey(const SeedEntry& item, SeenKeys& seen) {
    const std::string key = item.Text("key");
    const std::string scope =
        std::to_string(item.Integer("game_id")) + " " + std::to_string(item.Integer("user_id"));
    if (const auto earlier = seen.Earlier(scope + " " + key, item)) {
        item.Fail("key", "\"" + key + "\" is already a key of that scope, in " + *earlier);
    }
}

constexpr Column kDataItemsColumns[] = {
    {.name = "game_id", .references = "games"},
    {.name = "user_id", .presence = Presence::ZeroForNone, .references = "users"},
    {.name = "key", .kind = ValueKind::Text},
    // Values may be megabytes long: the view shows their start.
    {.name = "value", .kind = ValueKind::Text, .shownBytes = 2000},
};

}  // namespace

constinit const TableDescription kDataItemsTable{
    .name = "data_items",
    .columns = kDataItemsColumns,
    .primaryKey = "game_id, user_id, key",
    .list = "data",
    .entry = "a data item",
    .exportOrder = "game_id, user_id, key",
    .rule = CheckKey,
    .viewName = "data",
    .viewOrder = "game_id, user_id, key",
};

}  // namespace kestrove::devserver
