// One stored table, described once. Its columns and keys make the schema
// (store_schema.cpp); the columns a seed gives make the seed's list, its
// checks (seed_reader.cpp) and the export (seed_store.cpp, GET /_dev/seed);
// the columns shown and the nesting make the store view (store_view.cpp,
// GET /_dev/store). Each table's description is a file of tables/, and
// StoredTables() lists them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string_view>

namespace kestrove::devserver {

class SeedEntry;
class SeenKeys;

// What a value is in a seed and in the view; in the store all but Text are INTEGER.
enum class ValueKind {
    Integer,  // a whole number within 64 bits
    Text,
    Flag,  // true or false; 1 or 0 in the store
    Time,  // Unix seconds; in a seed also a text such as "3 days ago"
};

// Whether a seed must give a column, and what the column holds when it does not.
enum class Presence {
    Required,
    Defaulted,    // `fallback` for a text, false for a flag, the time the seed is read for a time
    Nullable,     // NULL; an export leaves the field out where the column is NULL
    ZeroForNone,  // 0, which names nothing; an export leaves the field out where it is 0
    Numbered,     // the store numbers the rows itself: no part of a seed or of the view
};

struct Column {
    std::string_view name;  // in SQL
    ValueKind kind = ValueKind::Integer;
    Presence presence = Presence::Required;
    std::string_view fallback = {};  // of a Defaulted text
    std::string_view field = {};     // its name in a seed and the view, when not `name`
    bool isId = false;  // the table's ID: a seed gives each once, and other tables name it
    std::int64_t lowest = std::numeric_limits<std::int64_t>::min();  // in a seed
    std::string_view references = {};  // the table whose ID it names, checked in a seed
    std::string_view constraint = {};  // SQL after the type: "UNIQUE COLLATE NOCASE"
    bool shown = true;                 // in the store view
    std::size_t shownBytes = 0;        // the view cuts a longer text, its size beside it; 0: whole

    std::string_view Field() const { return field.empty() ? name : field; }
    bool InSeeds() const { return presence != Presence::Numbered; }
};

struct Index {
    std::string_view name;
    std::string_view columns;  // "table_id, sort"
};

// A table that the store view shows inside each entry of another, as the
// best scores inside their table.
struct Nesting {
    std::string_view parent;      // the table whose entries hold the rows
    std::string_view link;        // the column that names the parent entry's ID
    std::int64_t most = -1;       // rows shown in one entry; -1: all
    std::string_view count = {};  // the parent entry's member counting all its rows, or ""
};

// Checks of a seed entry across its columns, after its values and
// references: values that go together, and values given only once (SeenKeys).
using SeedRule = void (*)(const SeedEntry& entry, SeenKeys& seen);
// Members of an entry of the view worked out from the entry and the service's time.
using ViewExtras = void (*)(nlohmann::json& entry, std::int64_t now);

struct TableDescription {
    std::string_view name;  // in SQL
    std::span<const Column> columns;
    std::string_view primaryKey = {};  // of several columns: "game_id, user_id"
    Index index = {};

    // In seeds; a table without a list is not part of a seed.
    std::string_view list = {};         // "trophies"
    std::string_view entry = {};        // one entry, in messages: "a trophy"
    std::string_view noun = {};         // of its ID, in messages: "the seed has no trophy 5"
    std::string_view exportOrder = {};  // SQL ORDER BY of an export
    SeedRule rule = nullptr;

    // In the store view: a member of the view, or of each parent entry.
    std::string_view viewName;
    std::string_view viewOrder;  // SQL ORDER BY
    Nesting nestedIn = {};
    ViewExtras viewExtras = nullptr;

    bool InSeeds() const { return !list.empty(); }
    bool IsNested() const { return !nestedIn.parent.empty(); }
    // The position of the column `name`, which the table must have.
    std::size_t ColumnIndex(std::string_view name) const;
};

}  // namespace kestrove::devserver
