// Everything the store holds, as the dashboard shows it (GET /_dev/store):
// games, users with their tokens, friends, open sessions with the seconds
// left before they expire, score tables with their best scores, trophies with
// their holders, and the data store by scope. Long values and long tables are
// cut; GET /_dev/seed gives the whole store.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "tools/devserver/sqlite_database.h"

namespace kestrove::devserver {

nlohmann::json StoreView(Database& db, std::int64_t now);

}  // namespace kestrove::devserver
