// Friendships between users. A friendship is mutual, so a pair stored either
// way round is the same.
#include <algorithm>
#include <string>

#include "tools/devserver/store/seed_entry.h"
#include "tools/devserver/store/tables/stored_tables.h"

namespace kestrove::devserver {

namespace {

void CheckFriendship(const SeedEntry& pair, SeenKeys& seen) {
    const std::int64_t user = pair.Integer("user_id");
    const std::int64_t friendId = pair.Integer("friend_id");
    if (user == friendId) {
        pair.Fail("friend_id", "a user cannot be their own friend");
    }
    const auto [low, high] = std::minmax(user, friendId);
    if (const auto earlier = seen.Earlier(std::to_string(low) + " " + std::to_string(high), pair)) {
        pair.Fail("", "users " + std::to_string(user) + " and " + std::to_string(friendId) +
                          " are already friends, in " + *earlier);
    }
}

constexpr Column kFriendsColumns[] = {
    {.name = "user_id", .references = "users"},
    {.name = "friend_id", .references = "users"},
};

}  // namespace

constinit const TableDescription kFriendsTable{
    .name = "friends",
    .columns = kFriendsColumns,
    .primaryKey = "user_id, friend_id",
    .list = "friends",
    .entry = "a friendship",
    // In the order they were given, so that an export lists them as its seed did.
    .exportOrder = "rowid",
    .rule = CheckFriendship,
    .viewName = "friends",
    .viewOrder = "user_id, friend_id",
};

}  // namespace kestrove::devserver
