/*
 * Reads a seed file and inserts its lists into the database, one row per entry. LoadSeed walks the
 * lists in a fixed order, with games and users ahead of the rows that refer to them. ForEach wraps
 * each element in a SeedEntry, whose getters check presence and type, and the callback binds the
 * values and runs the statement through Insert. Faults in the seed and refusals by the database
 * both come out as SeedError naming the entry. A fault stops the load midway, so rows already
 * inserted are the caller's to roll back.
 */
#include "tools/devserver/seed_loader.h"

#include <fstream>
#include <sstream>

#include "tools/devserver/integer_text.h"

namespace kestrove::devserver {

namespace {

using nlohmann::json;

// One entry of the seed with the path that names it in error messages.
class SeedEntry {
public:
    // Keeps a reference, so the JSON must outlive the entry. Once the value is known to be an
    // object, the getters can look names up in it.
    SeedEntry(const json& value, std::string where) : value_(value), where_(std::move(where)) {
        if (!value_.is_object()) {
            Fail("", "must be an object");
        }
    }

    std::int64_t Integer(const char* name) const {
        const json& field = Field(name);
        // True for signed and unsigned integers but not for floats, so 3 passes and 3.0 fails.
        if (!field.is_number_integer()) {
            Fail(name, "must be a whole number");
        }
        return field.get<std::int64_t>();
    }

    std::optional<std::int64_t> OptionalInteger(const char* name) const {
        // Only an absent name gives nullopt; a null or a text under it still fails in Integer.
        return value_.contains(name) ? std::optional(Integer(name)) : std::nullopt;
    }

    std::string Text(const char* name) const {
        const json& field = Field(name);
        if (!field.is_string()) {
            Fail(name, "must be a text");
        }
        return field.get<std::string>();
    }

    std::string Text(const char* name, const char* fallback) const {
        return value_.contains(name) ? Text(name) : fallback;
    }

    bool Flag(const char* name) const {
        if (!value_.contains(name)) {
            return false;
        }
        if (!value_[name].is_boolean()) {
            Fail(name, "must be true or false");
        }
        return value_[name].get<bool>();
    }

    // A Unix time, or a text "N unit(s) ago" with the units of RelativeTime.
    std::int64_t Time(const char* name, std::int64_t now) const {
        // A missing time means `now`.
        if (!value_.contains(name)) {
            return now;
        }
        const json& field = value_[name];
        if (field.is_number_integer()) {
            return field.get<std::int64_t>();
        }
        if (field.is_string()) {
            // With `now` at 1000000, "2 days ago" gives 1000000 - 172800 = 827200. A text
            // SecondsAgo cannot read falls through to the Fail below.
            if (const auto ago = SecondsAgo(field.get<std::string>())) {
                return now - *ago;
            }
        }
        Fail(name, "must be a Unix time or a text such as \"3 days ago\"");
    }

    // Gives messages such as "users[2].id: must be 1 or more"; an empty name leaves out the dot
    // and blames the entry as a whole.
    [[noreturn]] void Fail(const std::string& name, const std::string& problem) const {
        throw SeedError(where_ + (name.empty() ? "" : "." + name) + ": " + problem);
    }

private:
    const json& Field(const char* name) const {
        // The const operator[] must not be given an absent name, so presence is checked first.
        if (!value_.contains(name)) {
            Fail(name, "is missing");
        }
        return value_[name];
    }

    static std::optional<std::int64_t> SecondsAgo(const std::string& text) {
        std::istringstream words(text);
        std::string count, unit, ago, rest;
        // Exactly three words: the fourth read has to fail.
        if (!(words >> count >> unit >> ago) || (words >> rest) || ago != "ago") {
            return std::nullopt;
        }
        const auto number = ParseInteger(count);
        // The bound keeps the product below in range: 1000000000 years is about 3.2e16 seconds,
        // well under the 9.2e18 that 64 signed bits hold.
        if (!number || *number < 0 || *number > 1000000000) {
            return std::nullopt;
        }
        // Drops one plural s whatever the number, so "1 days" and "3 day" both work.
        if (unit.size() > 1 && unit.back() == 's') {
            unit.pop_back();
        }
        static const std::pair<const char*, std::int64_t> kUnits[] = {
            {"second", 1},       {"minute", 60},        {"hour", 3600},        {"day", 86400},
            {"week", 7 * 86400}, {"month", 30 * 86400}, {"year", 365 * 86400},
        };
        for (const auto& [name, seconds] : kUnits) {
            if (unit == name) {
                return *number * seconds;
            }
        }
        return std::nullopt;
    }

    const json& value_;
    std::string where_;
};

// Calls `load` for each entry of the seed's list `name`, if the list is there.
template <typename Load>
void ForEach(const json& seed, const char* name, Load load) {
    if (!seed.contains(name)) {
        return;
    }
    const json& list = seed[name];
    if (!list.is_array()) {
        throw SeedError(std::string(name) + ": must be a list");
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Positions count from 0, so the first game is "games[0]".
        load(SeedEntry(list[i], std::string(name) + "[" + std::to_string(i) + "]"));
    }
}

// Runs an insert, turning a clash (a repeated ID or name) into a seed error.
void Insert(Statement& statement, const SeedEntry& entry) {
    try {
        statement.Run();
    } catch (const DatabaseError& error) {
        // The database's own message is passed on under the entry's path.
        entry.Fail("", error.what());
    }
}

}  // namespace

nlohmann::json ReadSeedFile(const std::string& path) {
    // Binary mode hands the parser the file's bytes without newline translation.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw SeedError("cannot open seed file " + path);
    }
    try {
        return json::parse(file);
    } catch (const json::exception& error) {
        throw SeedError("seed file " + path + ": " + error.what());
    }
}

void LoadSeed(Database& db, const nlohmann::json& seed, std::int64_t now) {
    if (!seed.is_object()) {
        throw SeedError("the seed must be a JSON object");
    }
    ForEach(seed, "games", [&](const SeedEntry& game) {
        // A new statement for each entry, so none has to be reset between rows.
        Statement insert(db, "INSERT INTO games (id, name, private_key) VALUES (?1, ?2, ?3)");
        // C++ leaves the order of these arguments open, so with two faulty fields either may be
        // the one reported.
        insert.BindAll(game.Integer("id"), game.Text("name", ""), game.Text("private_key"));
        Insert(insert, game);
    });
    ForEach(seed, "users", [&](const SeedEntry& user) {
        const std::int64_t id = user.Integer("id");
        // 0 is taken: in data_items it stands for the game's own scope.
        if (id < 1) {
            user.Fail("id", "must be 1 or more");
        }
        Statement insert(db,
                         "INSERT INTO users (id, username, token, type, status, developer_name,"
                         " developer_website, developer_description, signed_up, last_logged_in)"
                         " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        insert.BindAll(id, user.Text("username"), user.Text("token"), user.Text("type", "User"),
                       user.Text("status", "Active"), user.Text("developer_name", ""),
                       user.Text("developer_website", ""), user.Text("developer_description", ""),
                       user.Time("signed_up", now), user.Time("last_logged_in", now));
        Insert(insert, user);
    });
    ForEach(seed, "friends", [&](const SeedEntry& pair) {
        // OR IGNORE passes over a pair that breaks a uniqueness rule instead of failing the load.
        Statement insert(db, "INSERT OR IGNORE INTO friends (user_id, friend_id) VALUES (?1, ?2)");
        insert.BindAll(pair.Integer("user_id"), pair.Integer("friend_id"));
        Insert(insert, pair);
    });
    ForEach(seed, "tables", [&](const SeedEntry& table) {
        Statement insert(db,
                         "INSERT INTO score_tables (id, game_id, name, description, is_primary)"
                         " VALUES (?1, ?2, ?3, ?4, ?5)");
        // The flag is bound as the integer 0 or 1.
        insert.BindAll(table.Integer("id"), table.Integer("game_id"), table.Text("name"),
                       table.Text("description", ""), std::int64_t{table.Flag("primary")});
        Insert(insert, table);
    });
    ForEach(seed, "scores", [&](const SeedEntry& score) {
        const auto user = score.OptionalInteger("user_id");
        std::optional<std::string> guest;
        // "guest" is required only without a user; beside a "user_id" it is not read.
        if (!user) {
            guest = score.Text("guest");
        }
        Statement insert(db,
                         "INSERT INTO scores (table_id, user_id, guest, score, sort, extra_data,"
                         " stored) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        insert.BindAll(score.Integer("table_id"), user, guest, score.Text("score"),
                       score.Integer("sort"), score.Text("extra_data", ""),
                       score.Time("stored", now));
        Insert(insert, score);
    });
    ForEach(seed, "trophies", [&](const SeedEntry& trophy) {
        Statement insert(db,
                         "INSERT INTO trophies (id, game_id, title, description, difficulty,"
                         " image_url) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        // Only the two IDs and the title are required; difficulty falls back to Bronze and the
        // other texts to empty.
        insert.BindAll(trophy.Integer("id"), trophy.Integer("game_id"), trophy.Text("title"),
                       trophy.Text("description", ""), trophy.Text("difficulty", "Bronze"),
                       trophy.Text("image_url", ""));
        Insert(insert, trophy);
    });
    ForEach(seed, "achievements", [&](const SeedEntry& achievement) {
        Statement insert(
            db, "INSERT INTO achievements (trophy_id, user_id, achieved) VALUES (?1, ?2, ?3)");
        insert.BindAll(achievement.Integer("trophy_id"), achievement.Integer("user_id"),
                       achievement.Time("achieved", now));
        Insert(insert, achievement);
    });
    ForEach(seed, "data", [&](const SeedEntry& item) {
        Statement insert(
            db, "INSERT INTO data_items (game_id, user_id, key, value) VALUES (?1, ?2, ?3, ?4)");
        // Without "user_id" the item is in the game's own scope (user 0).
        insert.BindAll(item.Integer("game_id"), item.OptionalInteger("user_id").value_or(0),
                       item.Text("key"), item.Text("value"));
        Insert(insert, item);
    });
}

}  // namespace kestrove::devserver
