// Everything the store holds, as the dashboard shows it (GET /_dev/store):
// each table as its description shows it, tables inside the entries of
// others where they belong to them (a table's best scores, a trophy's
// holders), with what is worked out from the service's time (the seconds a
// session has left). Long values and long tables are cut; GET /_dev/seed
// gives the whole store.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "tools/devserver/store/sqlite_database.h"

namespace kestrove::devserver {

nlohmann::json StoreView(Database& db, std::int64_t now);

}  // namespace kestrove::devserver
