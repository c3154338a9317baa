// Scores of a score table, each a user's or a guest's.
#include "tools/devserver/store/seed_entry.h"
#include "tools/devserver/store/tables/stored_tables.h"

namespace kestrove::devserver {

namespace {

void CheckScorer(const SeedEntry& score, SeenKeys&) {
    if (!score.IsNull("user_id") && !score.IsNull("guest")) {
        score.Fail("", "give either user_id or guest, not both");
    }
    if (score.IsNull("user_id") && score.IsNull("guest")) {
        score.Fail("guest", "is missing");
    }
}

constexpr Column kScoresColumns[] = {
    {.name = "id", .presence = Presence::Numbered},
    {.name = "table_id", .references = "score_tables"},
    {.name = "user_id", .presence = Presence::Nullable, .references = "users"},
    {.name = "guest", .kind = ValueKind::Text, .presence = Presence::Nullable},
    {.name = "score", .kind = ValueKind::Text},
    {.name = "sort"},
    {.name = "extra_data", .kind = ValueKind::Text, .presence = Presence::Defaulted},
    {.name = "stored", .kind = ValueKind::Time, .presence = Presence::Defaulted},
};

}  // namespace

constinit const TableDescription kScoresTable{
    .name = "scores",
    .columns = kScoresColumns,
    .index = {"scores_by_table", "table_id, sort"},
    .list = "scores",
    .entry = "a score",
    // In the order they were stored, so that equal scores keep their order.
    .exportOrder = "id",
    .rule = CheckScorer,
    // The best of each table, in the order of the service's listings: best
    // first, then earliest stored.
    .viewName = "scores",
    .viewOrder = "sort DESC, stored ASC, id ASC",
    .nestedIn = {.parent = "score_tables", .link = "table_id", .most = 100, .count = "score_count"},
};

}  // namespace kestrove::devserver
