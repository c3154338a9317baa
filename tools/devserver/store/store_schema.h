// The tables of the local service's store, made from their descriptions.
#pragma once

#include "tools/devserver/store/sqlite_database.h"

namespace kestrove::devserver {

// Creates the tables that are missing; an existing store keeps its rows.
void CreateSchema(Database& db);

// Deletes every row of every table (the caller holds a transaction).
void ClearStore(Database& db);

// True when the store holds no game yet, i.e. it was just created.
bool StoreIsEmpty(Database& db);

}  // namespace kestrove::devserver
