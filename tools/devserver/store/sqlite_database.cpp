#include "tools/devserver/store/sqlite_database.h"

namespace kestrove::devserver {

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

Database::Database(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string message =
            "cannot open database " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError(message);
    }
    // The server's requests take turns on this connection, but another
    // program (the sqlite3 shell, a backup) may hold the file for a moment:
    // a write waits for it rather than failing.
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    if (path != ":memory:") {
        CheckWritable(path);
    }
}

void Database::CheckWritable(const std::string& path) {
    // A store that cannot be written (the file or its folder read-only) is
    // told at start, not at the first request that writes. SQLite opens a
    // read-only file for reading alone, and a write needs a journal in the
    // folder: only a write shows both.
    try {
        Execute(
            "BEGIN IMMEDIATE; CREATE TABLE kestrove_write_check(x); "
            "DROP TABLE kestrove_write_check; COMMIT");
    } catch (const DatabaseError& error) {
        const bool notAStore = sqlite3_errcode(db_) == SQLITE_NOTADB;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
        if (notAStore) {
            throw DatabaseError("the file " + path + " is not a store (" + error.what() +
                                "); give --db the store of an earlier start, or the name of a "
                                "new file");
        }
        throw DatabaseError("the store " + path + " cannot be written (" + error.what() +
                            "); give a file in a writable folder with --db, or use --memory");
    }
}

Database::~Database() {
    sqlite3_close(db_);
}

void Database::Execute(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw DatabaseError(message);
    }
}

std::int64_t Database::LastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

Statement::Statement(Database& db, std::string_view sql) : db_(db.Handle()) {
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
        SQLITE_OK) {
        Fail(db_, "prepare");
    }
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) {
        Fail(db_, "bind");
    }
    return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
    // Explicit length: stored texts may hold NUL characters.
    if (sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK) {
        Fail(db_, "bind");
    }
    return *this;
}

Statement& Statement::Bind(int index, std::nullopt_t) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) {
        Fail(db_, "bind");
    }
    return *this;
}

bool Statement::Step() {
    switch (sqlite3_step(statement_)) {
        case SQLITE_ROW:
            return true;
        case SQLITE_DONE:
            return false;
        default:
            // SQLite's own message says enough, e.g. which constraint failed.
            throw DatabaseError(sqlite3_errmsg(db_));
    }
}

void Statement::Run() {
    while (Step()) {
    }
}

std::int64_t Statement::Integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

Transaction::Transaction(Database& db) : db_(db) {
    db_.Execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (open_) {
        sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::Commit() {
    db_.Execute("COMMIT");
    open_ = false;
}

}  // namespace kestrove::devserver
