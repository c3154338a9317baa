/*
 * Finds a column's position by comparing names in turn; an unknown name is a programming error and
 * throws std::logic_error.
 */
#include "tools/devserver/store/table_description.h"

#include <stdexcept>
#include <string>

namespace kestrove::devserver {

std::size_t TableDescription::ColumnIndex(std::string_view column) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name == column) {
            return i;
        }
    }
    throw std::logic_error("table " + std::string(name) + " has no column " + std::string(column));
}

}  // namespace kestrove::devserver
