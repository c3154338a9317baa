/*
 * Writes seed data back as JSON, one array per table and one object per row. Columns that seeds do
 * not hold are skipped, and so are values that LeftOut finds needless. ordered_json keeps the
 * order of insertion, so the output follows the table descriptions.
 */
#include "tools/devserver/store/seed_data.h"

#include <string>

namespace kestrove::devserver {

namespace {

using OrderedJson = nlohmann::ordered_json;

// What a seed leaves out, since reading it back gives the same.
bool LeftOut(const Column& column, const StoredValue& value) {
    return std::holds_alternative<std::monostate>(value) ||
           (column.presence == Presence::ZeroForNone && value == StoredValue(std::int64_t{0}));
}

OrderedJson EntryToJson(const TableDescription& table, const StoredRow& row) {
    OrderedJson entry = OrderedJson::object();
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column& column = table.columns[i];
        // row[i] belongs to table.columns[i], so a row must hold a value for each column, in the
        // same order.
        if (!column.InSeeds() || LeftOut(column, row[i])) {
            continue;
        }
        OrderedJson& field = entry[std::string(column.Field())];
        if (const auto* text = std::get_if<std::string>(&row[i])) {
            field = *text;
        } else if (column.kind == ValueKind::Flag) {
            // Flags are stored as integers, but SeedFields::Flag accepts only true or false.
            field = std::get<std::int64_t>(row[i]) != 0;
        } else {
            field = std::get<std::int64_t>(row[i]);
        }
    }
    return entry;
}

}  // namespace

OrderedJson SeedToJson(const SeedData& seed) {
    OrderedJson out = OrderedJson::object();
    for (const SeedList& list : seed) {
        // The array is set before the rows are added, so a table without rows still appears as an
        // empty list.
        OrderedJson& entries = out[std::string(list.table->list)] = OrderedJson::array();
        for (const StoredRow& row : list.rows) {
            entries.push_back(EntryToJson(*list.table, row));
        }
    }
    return out;
}

}  // namespace kestrove::devserver
