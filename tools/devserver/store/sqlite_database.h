// A thin owner of one SQLite connection and its prepared statements. Errors
// become DatabaseError so that a failing statement rolls back the request
// that ran it instead of leaving the store half written.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrove::devserver {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Database {
public:
    // How long a statement waits for another connection's lock before failing.
    static constexpr int kBusyWaitMs = 10000;

    // `path` names the file, created when missing; ":memory:" keeps the store
    // in memory. DatabaseError when it cannot be opened or written.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void Execute(const std::string& sql);
    std::int64_t LastInsertId() const;
    sqlite3* Handle() const { return db_; }

private:
    void CheckWritable(const std::string& path);

    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, as SQLite numbers them.
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view value);
    Statement& Bind(int index, const std::string& value) {
        return Bind(index, std::string_view(value));
    }
    Statement& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
    Statement& Bind(int index, std::nullopt_t);
    // An absent value is bound as NULL.
    template <typename T>
    Statement& Bind(int index, const std::optional<T>& value) {
        return value ? Bind(index, *value) : Bind(index, std::nullopt);
    }

    template <typename... Values>
    Statement& BindAll(const Values&... values) {
        int index = 0;
        (Bind(++index, values), ...);
        return *this;
    }

    // True while a row is available; false once the statement is done.
    bool Step();
    // Runs a statement that yields no rows.
    void Run();

    std::int64_t Integer(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// BEGIN IMMEDIATE at construction; rolled back unless committed, so that an
// exception anywhere in a request leaves the store as it was.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    Database& db_;
    bool open_ = true;
};

}  // namespace kestrove::devserver
