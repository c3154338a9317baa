/*
 * Creates the store's SQLite tables from one script, empties them, and tells whether the store
 * holds a game. The script and the deletions name the same nine tables and must change together: a
 * table missing from the deletions would keep its rows through a clear. On a new database
 * CreateSchema has to run first, since the other two functions name tables it makes.
 */
#include "tools/devserver/store_schema.h"

namespace kestrove::devserver {

namespace {

// Users are shared by all games, as on the service; everything else belongs
// to one game. A data item with user_id 0 is in the game's own scope.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS games (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    private_key TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY,
    username TEXT NOT NULL UNIQUE COLLATE NOCASE,
    token TEXT NOT NULL,
    type TEXT NOT NULL DEFAULT 'User',
    status TEXT NOT NULL DEFAULT 'Active',
    developer_name TEXT NOT NULL DEFAULT '',
    developer_website TEXT NOT NULL DEFAULT '',
    developer_description TEXT NOT NULL DEFAULT '',
    signed_up INTEGER NOT NULL,
    last_logged_in INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS friends (
    user_id INTEGER NOT NULL,
    friend_id INTEGER NOT NULL,
    PRIMARY KEY (user_id, friend_id)
);
CREATE TABLE IF NOT EXISTS sessions (
    game_id INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    opened INTEGER NOT NULL,
    last_ping INTEGER NOT NULL,
    status TEXT NOT NULL,
    PRIMARY KEY (game_id, user_id)
);
CREATE TABLE IF NOT EXISTS score_tables (
    id INTEGER PRIMARY KEY,
    game_id INTEGER NOT NULL,
    name TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    is_primary INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS scores (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    table_id INTEGER NOT NULL,
    user_id INTEGER,
    guest TEXT,
    score TEXT NOT NULL,
    sort INTEGER NOT NULL,
    extra_data TEXT NOT NULL DEFAULT '',
    stored INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS scores_by_table ON scores (table_id, sort);
CREATE TABLE IF NOT EXISTS trophies (
    id INTEGER PRIMARY KEY,
    game_id INTEGER NOT NULL,
    title TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    difficulty TEXT NOT NULL DEFAULT 'Bronze',
    image_url TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS achievements (
    trophy_id INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    achieved INTEGER NOT NULL,
    PRIMARY KEY (trophy_id, user_id)
);
CREATE TABLE IF NOT EXISTS data_items (
    game_id INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (game_id, user_id, key)
);
)sql";

}  // namespace

// Can be repeated: IF NOT EXISTS leaves present tables and their rows alone. It leaves their
// columns alone too, so a column added to the script does not reach a database that already has
// the table.
void CreateSchema(Database& db) {
    db.Execute(kSchema);
}

// sqlite_sequence is SQLite's record of the highest AUTOINCREMENT ID, which only scores uses. With
// it emptied the next score is numbered 1; otherwise 58 would follow 57 even after the clear.
void ClearStore(Database& db) {
    db.Execute(
        "DELETE FROM games; DELETE FROM users; DELETE FROM friends; DELETE FROM sessions;"
        "DELETE FROM score_tables; DELETE FROM scores; DELETE FROM trophies;"
        "DELETE FROM achievements; DELETE FROM data_items;"
        "DELETE FROM sqlite_sequence;");
}

// Goes by games alone: a store with users but no game counts as empty. COUNT gives a row even when
// the table has none.
bool StoreIsEmpty(Database& db) {
    Statement count(db, "SELECT COUNT(*) FROM games");
    return count.Step() && count.Integer(0) == 0;
}

}  // namespace kestrove::devserver
