// Which user holds which trophy, since when.
#include <string>

#include "tools/devserver/store/seed_entry.h"
#include "tools/devserver/store/tables/stored_tables.h"

namespace kestrove::devserver {

namespace {

// Lets each pair of trophy and user, the table's primary key, appear once in a seed. The space
// keeps pairs apart: trophy 1 with user 23 gives "1 23", trophy 12 with user 3 gives "12 3".
void CheckAchievement(const SeedEntry& achievement, SeenKeys& seen) {
    const std::string trophy = std::to_string(achievement.Integer("trophy_id"));
    const std::string user = std::to_string(achievement.Integer("user_id"));
    if (const auto earlier = seen.Earlier(trophy + " " + user, achievement)) {
        achievement.Fail("",
                         "user " + user + " already holds trophy " + trophy + ", in " + *earlier);
    }
}

constexpr Column kAchievementsColumns[] = {
    {.name = "trophy_id", .references = "trophies"},
    {.name = "user_id", .references = "users"},
    {.name = "achieved", .kind = ValueKind::Time, .presence = Presence::Defaulted},
};

}  // namespace

// No `most` is set, so a trophy's entry lists every holder, earliest first and by user ID where
// times are equal.
constinit const TableDescription kAchievementsTable{
    .name = "achievements",
    .columns = kAchievementsColumns,
    .primaryKey = "trophy_id, user_id",
    .list = "achievements",
    .entry = "an achievement",
    .exportOrder = "trophy_id, user_id",
    .rule = CheckAchievement,
    .viewName = "holders",
    .viewOrder = "achieved, user_id",
    .nestedIn = {.parent = "trophies", .link = "trophy_id"},
};

}  // namespace kestrove::devserver
