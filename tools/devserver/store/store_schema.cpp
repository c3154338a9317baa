/*
 * Turns the table descriptions into SQL text and runs it in one go, for making the tables and for
 * emptying them. Definitions are built bottom up, column by column and then table by table, in the
 * order StoredTables() gives. Since existing tables are skipped, a changed description does not
 * alter a table already in the store.
 */
#include "tools/devserver/store/store_schema.h"

#include <algorithm>
#include <string>

#include "tools/devserver/store/tables/stored_tables.h"

namespace kestrove::devserver {

namespace {

// Makes an SQL text literal by doubling each single quote: it's becomes 'it''s'.
std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? "''" : std::string(1, c);
    }
    return quoted + "'";
}

std::string ColumnDefinition(const Column& column) {
    std::string sql =
        std::string(column.name) + (column.kind == ValueKind::Text ? " TEXT" : " INTEGER");
    // An INTEGER PRIMARY KEY is the row's own number, never NULL.
    if (column.presence == Presence::Numbered) {
        return sql + " PRIMARY KEY AUTOINCREMENT";
    }
    // Returns before the steps below, so a constraint or fallback set on an ID column never
    // reaches the SQL.
    if (column.isId) {
        return sql + " PRIMARY KEY";
    }
    if (column.presence != Presence::Nullable) {
        sql += " NOT NULL";
    }
    if (!column.constraint.empty()) {
        sql += " " + std::string(column.constraint);
    }
    // A Defaulted time gets NOT NULL but no DEFAULT, so an insert must supply it.
    if (column.presence == Presence::Defaulted && column.kind == ValueKind::Text) {
        sql += " DEFAULT " + Quoted(column.fallback);
    } else if (column.presence == Presence::Defaulted && column.kind == ValueKind::Flag) {
        sql += " DEFAULT 0";
    }
    return sql;
}

std::string TableDefinition(const TableDescription& table) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + std::string(table.name) + " (";
    const char* separator = "\n    ";
    for (const Column& column : table.columns) {
        sql += separator + ColumnDefinition(column);
        separator = ",\n    ";
    }
    // SQL wants table constraints after all the columns, so a key of several columns comes last.
    if (!table.primaryKey.empty()) {
        sql += separator + ("PRIMARY KEY (" + std::string(table.primaryKey) + ")");
    }
    sql += "\n);\n";
    if (!table.index.name.empty()) {
        sql += "CREATE INDEX IF NOT EXISTS " + std::string(table.index.name) + " ON " +
               std::string(table.name) + " (" + std::string(table.index.columns) + ");\n";
    }
    return sql;
}

}  // namespace

void CreateSchema(Database& db) {
    std::string schema;
    for (const TableDescription* table : StoredTables()) {
        schema += TableDefinition(*table);
    }
    db.Execute(schema);
}

void ClearStore(Database& db) {
    std::string sql;
    bool numbersRows = false;
    for (const TableDescription* table : StoredTables()) {
        sql += "DELETE FROM " + std::string(table->name) + ";";
        numbersRows = numbersRows || std::any_of(table->columns.begin(), table->columns.end(),
                                                 [](const Column& column) {
                                                     return column.presence == Presence::Numbered;
                                                 });
    }
    // SQLite keeps the last numbers of AUTOINCREMENT keys here: a reset store
    // numbers from 1 again.
    if (numbersRows) {
        sql += "DELETE FROM sqlite_sequence;";
    }
    db.Execute(sql);
}

// Looks at games alone, and needs CreateSchema to have run first.
bool StoreIsEmpty(Database& db) {
    Statement count(db, "SELECT COUNT(*) FROM games");
    return count.Step() && count.Integer(0) == 0;
}

}  // namespace kestrove::devserver
