// Every table of the store, each described once in a file of this folder.
#pragma once

#include <span>
#include <string_view>

#include "tools/devserver/store/table_description.h"

namespace kestrove::devserver {

extern const TableDescription kGamesTable;
extern const TableDescription kUsersTable;
extern const TableDescription kFriendsTable;
extern const TableDescription kSessionsTable;
extern const TableDescription kScoreTablesTable;
extern const TableDescription kScoresTable;
extern const TableDescription kTrophiesTable;
extern const TableDescription kAchievementsTable;
extern const TableDescription kDataItemsTable;

// In the order the store creates and empties them, a seed lists them and an
// export writes them: a table after those whose IDs it names.
std::span<const TableDescription* const> StoredTables();

// The table named `name` in SQL, which must be one of them.
const TableDescription& StoredTable(std::string_view name);

}  // namespace kestrove::devserver
