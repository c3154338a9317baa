// One entry of a seed list as the checks of its table see it, once its
// values are read: what a SeedRule of a table description works with.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/devserver/store/stored_row.h"
#include "tools/devserver/store/table_description.h"

namespace kestrove::devserver {

// A fault of a seed, naming where it is in the JSON and what is wrong.
class SeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws SeedError for `field` of the entry at `where` ("users[2]"); an
// empty field names the entry as a whole.
[[noreturn]] void FailAt(const std::string& where, std::string_view field,
                         const std::string& problem);

class SeedEntry {
public:
    SeedEntry(const TableDescription& table, const StoredRow& values, std::string where)
        : table_(table), values_(values), where_(std::move(where)) {}

    // The values of the columns named; a column that is NULL gives 0 or "".
    std::int64_t Integer(std::string_view column) const;
    std::string Text(std::string_view column) const;
    bool IsNull(std::string_view column) const;

    const std::string& Where() const { return where_; }
    [[noreturn]] void Fail(std::string_view field, const std::string& problem) const {
        FailAt(where_, field, problem);
    }

private:
    const StoredValue& Value(std::string_view column) const;

    const TableDescription& table_;
    const StoredRow& values_;
    const std::string where_;
};

// Values that a seed may give only once in a list, each with the entry that gave it.
class SeenKeys {
public:
    // Where `key` was given before; nothing when it is new, and `entry` now gives it.
    std::optional<std::string> Earlier(std::string key, const SeedEntry& entry);

private:
    std::map<std::string, std::string> firstGiven_;
};

}  // namespace kestrove::devserver
