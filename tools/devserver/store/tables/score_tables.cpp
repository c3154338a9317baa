// A game's score tables; a request that names none uses the game's primary one.
#include <string>

#include "tools/devserver/store/seed_entry.h"
#include "tools/devserver/store/tables/stored_tables.h"

namespace kestrove::devserver {

namespace {

// Allows a game at most one primary table in a seed. The schema has no constraint for this. Other
// tables return early and leave no key, so a game may have many of them, or no primary at all.
void CheckPrimary(const SeedEntry& table, SeenKeys& seen) {
    if (table.Integer("is_primary") == 0) {
        return;
    }
    const std::string game = std::to_string(table.Integer("game_id"));
    // The key is the game alone: a second primary table for game 7 finds the first under "7" and
    // fails.
    if (const auto earlier = seen.Earlier(game, table)) {
        // Values are read by column name, is_primary, but the failure names the seed's field,
        // primary.
        table.Fail("primary", "game " + game + " already has a primary table, " + *earlier);
    }
}

constexpr Column kScoreTablesColumns[] = {
    {.name = "id", .isId = true},
    {.name = "game_id", .references = "games"},
    {.name = "name", .kind = ValueKind::Text},
    {.name = "description", .kind = ValueKind::Text, .presence = Presence::Defaulted},
    {.name = "is_primary",
     .kind = ValueKind::Flag,
     .presence = Presence::Defaulted,
     .field = "primary"},
};

}  // namespace

constinit const TableDescription kScoreTablesTable{
    .name = "score_tables",
    .columns = kScoreTablesColumns,
    .list = "tables",
    .entry = "a table",
    .noun = "table",
    .exportOrder = "id",
    .rule = CheckPrimary,
    .viewName = "tables",
    .viewOrder = "game_id, id",
};

}  // namespace kestrove::devserver
