// A seed into the store, and the store back out as a seed.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "tools/devserver/store/seed_data.h"
#include "tools/devserver/store/sqlite_database.h"

namespace kestrove::devserver {

// Inserts everything the seed holds into an empty store; the caller holds a transaction.
void StoreSeed(Database& db, const SeedData& seed);

// Checks the JSON seed (SeedError on a fault, before anything is stored) and stores it.
void LoadSeed(Database& db, const nlohmann::json& seed, std::int64_t now);

// What the store holds, as a seed that loads into the same store. Tables
// that seeds do not hold, such as the sessions, are left out.
SeedData ExportStore(Database& db);

}  // namespace kestrove::devserver
