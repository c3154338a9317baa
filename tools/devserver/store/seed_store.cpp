/*
 * Carries rows from seed lists into SQLite tables and back, with SQL built from each table's
 * description. Inserting and exporting both walk the columns in description order and skip those
 * that seeds do not give, so column names, parameters and result columns stay matched by position.
 * Lists go in in the order SeedData holds them and come out in the order of StoredTables().
 */
#include "tools/devserver/store/seed_store.h"

#include <string>

#include "tools/devserver/store/seed_reader.h"
#include "tools/devserver/store/tables/stored_tables.h"

namespace kestrove::devserver {

namespace {

// "a, b, c", the columns a seed gives.
std::string SeededColumns(const TableDescription& table) {
    std::string columns;
    for (const Column& column : table.columns) {
        if (column.InSeeds()) {
            columns += (columns.empty() ? "" : ", ") + std::string(column.name);
        }
    }
    return columns;
}

std::string InsertStatement(const TableDescription& table) {
    std::string sql =
        "INSERT INTO " + std::string(table.name) + " (" + SeededColumns(table) + ") VALUES (";
    // Counts seeded columns only: three of them, a, b and c, give "(a, b, c) VALUES (?1, ?2, ?3)".
    int parameter = 0;
    for (const Column& column : table.columns) {
        if (column.InSeeds()) {
            sql += parameter == 0 ? "?" : ", ?";
            sql += std::to_string(++parameter);
        }
    }
    return sql + ")";
}

}  // namespace

void StoreSeed(Database& db, const SeedData& seed) {
    for (const SeedList& list : seed) {
        const TableDescription& table = *list.table;
        const std::string sql = InsertStatement(table);
        for (const StoredRow& row : list.rows) {
            Statement insert(db, sql);
            // Falls behind i once a column is skipped: if the second of three columns is not
            // seeded, row[2] is bound to ?2.
            int parameter = 0;
            for (std::size_t i = 0; i < table.columns.size(); ++i) {
                if (table.columns[i].InSeeds()) {
                    BindValue(insert, ++parameter, row[i]);
                }
            }
            insert.Run();
        }
    }
}

void LoadSeed(Database& db, const nlohmann::json& seed, std::int64_t now) {
    StoreSeed(db, ReadSeed(seed, now));
}

SeedData ExportStore(Database& db) {
    SeedData seed;
    for (const TableDescription* table : StoredTables()) {
        if (!table->InSeeds()) {
            continue;
        }
        // Added before any row is read, so an empty table still gives a list.
        SeedList& list = seed.emplace_back(SeedList{table, {}});
        Statement rows(db, "SELECT " + SeededColumns(*table) + " FROM " + std::string(table->name) +
                               " ORDER BY " + std::string(table->exportOrder));
        while (rows.Step()) {
            // The row has a slot for every column, as StoreSeed expects; slots of columns that
            // seeds do not give keep their default value.
            StoredRow& row = list.rows.emplace_back(table->columns.size());
            int column = 0;
            for (std::size_t i = 0; i < table->columns.size(); ++i) {
                if (table->columns[i].InSeeds()) {
                    row[i] = ReadValue(rows, column++, table->columns[i].kind);
                }
            }
        }
    }
    return seed;
}

}  // namespace kestrove::devserver
