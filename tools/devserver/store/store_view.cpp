/*
 * Builds one JSON object from the whole store by walking the table descriptions. StoreView starts
 * with the tables that stand alone; Rows queries one table and Entry turns each row into an
 * object, calling Rows again for the tables nested in it. A description names at most one parent,
 * so this descent follows a tree and ends. The service's time is passed in once, so all entries
 * are worked out from the same moment.
 */
#include "tools/devserver/store/store_view.h"

#include <optional>
#include <string>

#include "tools/devserver/store/session_lifetime.h"
#include "tools/devserver/store/stored_row.h"
#include "tools/devserver/store/tables/stored_tables.h"

namespace kestrove::devserver {

namespace {

using nlohmann::json;

// A NULL text shows as empty, a NULL number as null.
json ShownValue(const Column& column, StoredValue value) {
    if (std::holds_alternative<std::monostate>(value)) {
        return column.kind == ValueKind::Text ? json("") : json(nullptr);
    }
    if (auto* text = std::get_if<std::string>(&value)) {
        return std::move(*text);
    }
    // Flags are stored as 1 or 0 but shown as true or false.
    if (column.kind == ValueKind::Flag) {
        return std::get<std::int64_t>(value) != 0;
    }
    return std::get<std::int64_t>(value);
}

// Inside a parent entry the link column would only repeat that entry's ID, so it is left out: a
// trophy's holders carry no trophy_id.
bool IsShown(const TableDescription& table, const Column& column) {
    return column.shown && column.InSeeds() &&
           !(table.IsNested() && column.name == table.nestedIn.link);
}

class ViewWriter {
public:
    ViewWriter(Database& db, std::int64_t now) : db_(db), now_(now) {}

    // The rows of `table`, or with `parent`, those of the parent entry with that ID.
    json Rows(const TableDescription& table, std::optional<std::int64_t> parent) {
        // Columns are selected by name in the description's order, because Entry reads them by
        // that same position.
        std::string columns;
        for (const Column& column : table.columns) {
            columns += (columns.empty() ? "" : ", ") + std::string(column.name);
        }
        // The limit is ?1 and the parent ?2, so that a query without a parent has no gap in its
        // parameters. SQLite takes a limit of -1, the default of `most`, as no limit.
        Statement rows(db_, "SELECT " + columns + " FROM " + std::string(table.name) +
                                (parent ? " WHERE " + std::string(table.nestedIn.link) + " = ?2"
                                        : std::string()) +
                                " ORDER BY " + std::string(table.viewOrder) + " LIMIT ?1");
        rows.Bind(1, table.nestedIn.most);
        if (parent) {
            rows.Bind(2, *parent);
        }
        json entries = json::array();
        while (rows.Step()) {
            entries.push_back(Entry(table, rows));
        }
        return entries;
    }

private:
    json Entry(const TableDescription& table, const Statement& row) {
        json entry = json::object();
        std::optional<std::int64_t> id;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const Column& column = table.columns[i];
            StoredValue value = ReadValue(row, static_cast<int>(i), column.kind);
            // Taken before the check for shown columns, so nesting works even where the ID itself
            // is hidden.
            if (column.isId) {
                id = std::get<std::int64_t>(value);
            }
            if (!IsShown(table, column)) {
                continue;
            }
            const std::string field(column.Field());
            // The size is noted before the cut and also when nothing is cut: a 5000-byte text with
            // shownBytes 2000 shows 2000 bytes and a size of 5000. A NULL text gets no size.
            if (auto* text = std::get_if<std::string>(&value); text && column.shownBytes != 0) {
                entry[field + "_size"] = text->size();
                if (text->size() > column.shownBytes) {
                    text->resize(column.shownBytes);
                }
            }
            entry[field] = ShownValue(column, std::move(value));
        }
        // Runs after the entry's own columns are in and before nested lists are added, so it can
        // use the former but not the latter.
        if (table.viewExtras) {
            table.viewExtras(entry, now_);
        }
        for (const TableDescription* inner : StoredTables()) {
            if (id && inner->nestedIn.parent == table.name) {
                entry[std::string(inner->viewName)] = Rows(*inner, id);
                if (!inner->nestedIn.count.empty()) {
                    entry[std::string(inner->nestedIn.count)] = Count(*inner, *id);
                }
            }
        }
        return entry;
    }

    // Counts all rows of the parent, where Rows may stop at `most`. COUNT(*) gives one row even
    // when nothing matches, so the result of Step needs no check.
    std::int64_t Count(const TableDescription& table, std::int64_t parent) {
        Statement count(db_, "SELECT COUNT(*) FROM " + std::string(table.name) + " WHERE " +
                                 std::string(table.nestedIn.link) + " = ?1");
        count.Bind(1, parent);
        count.Step();
        return count.Integer(0);
    }

    Database& db_;
    const std::int64_t now_;
};

}  // namespace

json StoreView(Database& db, std::int64_t now) {
    ViewWriter writer(db, now);
    json view = {{"now", now}, {"session_lifetime", kSessionLifetime}};
    for (const TableDescription* table : StoredTables()) {
        if (!table->IsNested()) {
            view[std::string(table->viewName)] = writer.Rows(*table, std::nullopt);
        }
    }
    return view;
}

}  // namespace kestrove::devserver
