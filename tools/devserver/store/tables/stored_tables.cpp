/*
 * Keeps the table descriptions in one ordered array, which the lookup by name walks too, so a
 * table left out of the array cannot be found by name.
 */
#include "tools/devserver/store/tables/stored_tables.h"

#include <stdexcept>
#include <string>

namespace kestrove::devserver {

std::span<const TableDescription* const> StoredTables() {
    // Static, because the returned span only points into the array.
    static constexpr const TableDescription* kTables[] = {
        &kGamesTable,  &kUsersTable,    &kFriendsTable,      &kSessionsTable,  &kScoreTablesTable,
        &kScoresTable, &kTrophiesTable, &kAchievementsTable, &kDataItemsTable,
    };
    return kTables;
}

const TableDescription& StoredTable(std::string_view name) {
    for (const TableDescription* table : StoredTables()) {
        if (table->name == name) {
            return *table;
        }
    }
    throw std::logic_error("the store has no table " + std::string(name));
}

}  // namespace kestrove::devserver
