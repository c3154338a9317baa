// What a seed holds, as read from its JSON form (seed_reader.h) or from the
// store (seed_store.h). The same form comes back out when the store is
// exported as a seed, so that an exported seed loads into the same store.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "tools/devserver/store/stored_row.h"
#include "tools/devserver/store/table_description.h"

namespace kestrove::devserver {

struct SeedList {
    const TableDescription* table;
    std::vector<StoredRow> rows;
};

// A list for each table that seeds hold, in the order of StoredTables().
using SeedData = std::vector<SeedList>;

// The seed file's form of `seed`, lists and fields in the order of their
// descriptions, every time as Unix seconds.
nlohmann::ordered_json SeedToJson(const SeedData& seed);

}  // namespace kestrove::devserver
