/*
 * Carries single values between SQLite statements and StoredValue, with std::monostate standing
 * for NULL in both directions.
 */
#include "tools/devserver/store/stored_row.h"

namespace kestrove::devserver {

void BindValue(Statement& statement, int index, const StoredValue& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        statement.Bind(index, *integer);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        statement.Bind(index, *text);
    } else {
        statement.Bind(index, std::nullopt);
    }
}

StoredValue ReadValue(const Statement& row, int column, ValueKind kind) {
    // Tested first, so that NULL stays distinct from 0 and from an empty text.
    if (row.IsNull(column)) {
        return std::monostate();
    }
    if (kind == ValueKind::Text) {
        return row.Text(column);
    }
    return row.Integer(column);
}

}  // namespace kestrove::devserver
