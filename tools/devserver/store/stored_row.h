// The values of one row of a described table, as a seed gives them and an
// export writes them.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "tools/devserver/store/sqlite_database.h"
#include "tools/devserver/store/table_description.h"

namespace kestrove::devserver {

// NULL, an integer (also a flag or a time) or a text.
using StoredValue = std::variant<std::monostate, std::int64_t, std::string>;
// One value for each column of the table's description, in its order.
using StoredRow = std::vector<StoredValue>;

// Parameters are numbered from 1, as SQLite numbers them.
void BindValue(Statement& statement, int index, const StoredValue& value);
StoredValue ReadValue(const Statement& row, int column, ValueKind kind);

}  // namespace kestrove::devserver
