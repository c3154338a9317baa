/*
 * Gives the seed checks access to a row's values by column name, and builds the errors and
 * duplicate lookups they report with.
 */
#include "tools/devserver/store/seed_entry.h"

namespace kestrove::devserver {

void FailAt(const std::string& where, std::string_view field, const std::string& problem) {
    // "users[2]" with field "name" gives "users[2].name: " and the problem; without a field the
    // dot goes too.
    throw SeedError(where + (field.empty() ? "" : "." + std::string(field)) + ": " + problem);
}

const StoredValue& SeedEntry::Value(std::string_view column) const {
    return values_.at(table_.ColumnIndex(column));
}

std::int64_t SeedEntry::Integer(std::string_view column) const {
    const auto* value = std::get_if<std::int64_t>(&Value(column));
    // NULL and a stored 0 look the same here; IsNull tells them apart.
    return value ? *value : 0;
}

std::string SeedEntry::Text(std::string_view column) const {
    const auto* value = std::get_if<std::string>(&Value(column));
    return value ? *value : std::string();
}

bool SeedEntry::IsNull(std::string_view column) const {
    return std::holds_alternative<std::monostate>(Value(column));
}

std::optional<std::string> SeenKeys::Earlier(std::string key, const SeedEntry& entry) {
    // emplace leaves an existing key as it is, so a third use is also reported against the first.
    const auto [first, added] = firstGiven_.emplace(std::move(key), entry.Where());
    if (added) {
        return std::nullopt;
    }
    return first->second;
}

}  // namespace kestrove::devserver
