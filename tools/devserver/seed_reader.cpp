/*
 * Checks a seed in full and turns it into SeedData, without touching a database. SeedReader
 * refuses unknown list names, then reads the lists in an order that registers IDs before other
 * lists refer to them. ForEach wraps each element in a SeedEntry, which refuses unknown fields and
 * whose getters check the values; IdRegister catches repeated and dangling IDs, and local maps
 * catch the other duplicates. The first fault ends the reading with a SeedError. ReadSeedFile runs
 * the same reading on a file just to check it, and returns the JSON itself.
 */
#include "tools/devserver/seed_reader.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

#include "tools/devserver/bounded_json.h"
#include "tools/devserver/integer_text.h"
#include "tools/devserver/service_clock.h"

namespace kestrove::devserver {

namespace {

using nlohmann::json;
using Names = std::initializer_list<const char*>;

// Serves the check, the guess and the error text alike, so a new list has to be named here as well
// as read in Read.
constexpr Names kLists = {"games",  "users",    "friends",      "tables",
                          "scores", "trophies", "achievements", "data"};

// Counts the single-letter insertions, removals and replacements that turn one name into the
// other, keeping one row of the table: after round i, row[j] is the distance between the first i
// letters of a and the first j of b. "game" to "games" is 1.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous round's value from one column to the left, which the loop overwrites
        // before it is needed.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // The three choices are dropping a letter of a, adding one of b, and replacing one,
            // which costs nothing when they match.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// " (did you mean "trophies"?)" for a name close to one of `known`, else "".
std::string Guess(const std::string& name, Names known) {
    // Returns the first name that is close enough, not the closest.
    for (const char* candidate : known) {
        const std::size_t distance = EditDistance(name, candidate);
        const std::size_t longer = std::max(name.size(), std::string_view(candidate).size());
        // The second test scales with length: "trophys" is 2 from "trophies" and 4 < 8 passes, but
        // "no" is 2 from "id" and 4 < 2 fails.
        if (distance <= 3 && 2 * distance < longer) {
            return std::string(" (did you mean \"") + candidate + "\"?)";
        }
    }
    return "";
}

std::string Listed(Names names) {
    std::string text;
    for (const char* name : names) {
        text += (text.empty() ? "" : ", ") + std::string(name);
    }
    return text;
}

std::string Lowercase(std::string text) {
    // As SQLite's NOCASE compares names: ASCII letters only.
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        // Other bytes pass unchanged, so UTF-8 names stay intact, and É and é count as different.
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// Accepts a number, a unit and "ago" with nothing after: "3 days ago" is 3 * 86400 = 259200.
// Months count as 30 days and years as 365.
std::optional<std::int64_t> SecondsAgo(const std::string& text) {
    std::istringstream words(text);
    std::string count, unit, ago, rest;
    if (!(words >> count >> unit >> ago) || (words >> rest) || ago != "ago") {
        return std::nullopt;
    }
    const auto number = ParseInteger(count);
    // Keeps the product within 64 bits: 1000000000 * 31536000 is about 3.2e16.
    if (!number || *number < 0 || *number > 1000000000) {
        return std::nullopt;
    }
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

// One entry of a seed list, with the path that names it in error messages
// ("users[2]") and the fields an entry of its kind may have.
class SeedEntry {
public:
    // Refusing unknown fields turns a misspelt optional field, which would otherwise just take its
    // default, into an error. `fields` is used only here and not stored, since an initializer_list
    // does not own its items; `value` is kept by reference and must outlive the entry.
    SeedEntry(const json& value, std::string where, const char* kind, Names fields)
        : value_(value), where_(std::move(where)) {
        if (!value_.is_object()) {
            Fail("", std::string("must be an object: ") + kind);
        }
        for (const auto& member : value_.items()) {
            const std::string& name = member.key();
            if (std::none_of(fields.begin(), fields.end(),
                             [&](const char* known) { return name == known; })) {
                Fail(name, std::string("is not a field of ") + kind + Guess(name, fields) +
                               "; the fields are " + Listed(fields));
            }
        }
    }

    const std::string& Where() const { return where_; }
    // A field set to null counts as present, so an optional field has to be left out rather than
    // set to null.
    bool Has(const char* name) const { return value_.contains(name); }

    std::int64_t Integer(const char* name) const {
        const json& field = Field(name);
        // The library holds non-negative integers it parses as unsigned, and one above
        // 9223372036854775807 would turn negative in the conversion below.
        if (!field.is_number_integer() ||
            (field.is_number_unsigned() &&
             field.get<std::uint64_t>() >
                 static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
            Fail(name, "must be a whole number within 64 bits");
        }
        return field.get<std::int64_t>();
    }

    std::optional<std::int64_t> OptionalInteger(const char* name) const {
        return Has(name) ? std::optional(Integer(name)) : std::nullopt;
    }

    std::string Text(const char* name) const {
        const json& field = Field(name);
        if (!field.is_string()) {
            Fail(name, "must be a text");
        }
        return field.get<std::string>();
    }

    std::string Text(const char* name, const std::string& fallback) const {
        return Has(name) ? Text(name) : fallback;
    }

    bool Flag(const char* name) const {
        if (!Has(name)) {
            return false;
        }
        if (!value_[name].is_boolean()) {
            Fail(name, "must be true or false");
        }
        return value_[name].get<bool>();
    }

    // A Unix time, or a text "N unit(s) ago" measured from `now`.
    std::int64_t Time(const char* name, std::int64_t now) const {
        // Returned before the range check, which covers only times the seed gives.
        if (!Has(name)) {
            return now;
        }
        const json& field = value_[name];
        std::optional<std::int64_t> time;
        // Tested first because is_number_integer is true for unsigned numbers too.
        if (field.is_number_unsigned()) {
            // Anything past 64 signed bits is past the service's times as well.
            time = static_cast<std::int64_t>(std::min<std::uint64_t>(
                field.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
        } else if (field.is_number_integer()) {
            time = field.get<std::int64_t>();
        } else if (field.is_string()) {
            // An unreadable text leaves `time` empty and is reported below.
            if (const auto ago = SecondsAgo(field.get<std::string>())) {
                time = now - *ago;
            }
        }
        if (!time) {
            Fail(name, "must be a Unix time or a text such as \"3 days ago\"");
        }
        // Applies to relative times as well: with `now` at 1700000000, "100 years ago" comes to
        // -1453600000, which lies before 1970.
        if (!IsServiceTime(*time)) {
            Fail(name, "must be a time from 1970 to 9999 (Unix seconds from " +
                           std::to_string(kEarliestTime) + " to " + std::to_string(kLatestTime) +
                           ")");
        }
        return *time;
    }

    // The path and field come first, as in "users[2].id: must be 1 or more". With an empty name
    // the message is about the whole entry.
    [[noreturn]] void Fail(const std::string& name, const std::string& problem) const {
        throw SeedError(where_ + (name.empty() ? "" : "." + name) + ": " + problem);
    }

private:
    const json& Field(const char* name) const {
        if (!Has(name)) {
            Fail(name, "is missing");
        }
        return value_[name];
    }

    const json& value_;
    std::string where_;
};

// The IDs the seed has given so far, each with the entry that gave it.
class IdRegister {
public:
    explicit IdRegister(const char* kind) : kind_(kind) {}

    void Claim(std::int64_t id, const SeedEntry& entry, const char* field) {
        // emplace leaves an existing owner in place, so the message can name the entry that came
        // first.
        const auto [taken, added] = owners_.emplace(id, entry.Where());
        if (!added) {
            entry.Fail(field, std::to_string(id) + " is already the ID of " + taken->second);
        }
    }

    void Require(std::int64_t id, const SeedEntry& entry, const char* field) const {
        // Sees only what has been claimed so far, so the list that gives the IDs must be read
        // first.
        if (!owners_.contains(id)) {
            entry.Fail(field, "the seed has no " + kind_ + " " + std::to_string(id));
        }
    }

private:
    std::string kind_;
    std::map<std::int64_t, std::string> owners_;
};

// Calls `read` for each entry of the seed's list `name`, if the list is there.
template <typename Read>
void ForEach(const json& seed, const char* name, const char* kind, Names fields, Read read) {
    if (!seed.contains(name)) {
        return;
    }
    const json& list = seed[name];
    if (!list.is_array()) {
        throw SeedError(std::string(name) + ": must be a list");
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        read(SeedEntry(list[i], std::string(name) + "[" + std::to_string(i) + "]", kind, fields));
    }
}

class SeedReader {
public:
    SeedReader(const json& seed, std::int64_t now) : seed_(seed), now_(now) {}

    SeedData Read() {
        if (!seed_.is_object()) {
            throw SeedError("the seed must be a JSON object");
        }
        for (const auto& member : seed_.items()) {
            const std::string& name = member.key();
            if (std::none_of(kLists.begin(), kLists.end(),
                             [&](const char* known) { return name == known; })) {
                throw SeedError(name + ": is not a list of a seed" + Guess(name, kLists) +
                                "; a seed holds " + Listed(kLists));
            }
        }
        // The order matters: friends need users, tables and trophies need games, scores need
        // tables and users, achievements need trophies and users, and data needs games and users.
        // Moved ahead of what it needs, a list would have its references refused.
        ReadGames();
        ReadUsers();
        ReadFriends();
        ReadTables();
        ReadScores();
        ReadTrophies();
        ReadAchievements();
        ReadData();
        // Moves the result out, so a reader is good for one Read; ReadSeed makes a new one for
        // each call.
        return std::move(data_);
    }

private:
    void ReadGames() {
        ForEach(seed_, "games", "a game", {"id", "name", "private_key"}, [&](const SeedEntry& e) {
            // Braces evaluate from left to right, so of two faulty fields the earlier one is
            // reported.
            SeedGame game{e.Integer("id"), e.Text("name", ""), e.Text("private_key")};
            games_.Claim(game.id, e, "id");
            data_.games.push_back(std::move(game));
        });
    }

    void ReadUsers() {
        std::map<std::string, std::string> names;  // lowercased name -> entry
        ForEach(seed_, "users", "a user",
                {"id", "username", "token", "type", "status", "developer_name", "developer_website",
                 "developer_description", "signed_up", "last_logged_in"},
                [&](const SeedEntry& e) {
                    SeedUser user;
                    user.id = e.Integer("id");
                    // 0 is kept for the game's own scope in SeedDataItem.
                    if (user.id < 1) {
                        e.Fail("id", "must be 1 or more");
                    }
                    users_.Claim(user.id, e, "id");
                    user.username = e.Text("username");
                    // "Ann" and "ANN" share the key "ann" and clash; the message quotes the name
                    // as written.
                    const auto [taken, added] = names.emplace(Lowercase(user.username), e.Where());
                    if (!added) {
                        e.Fail("username",
                               "\"" + user.username + "\" is already the name of " + taken->second);
                    }
                    user.token = e.Text("token");
                    // The fallbacks here and for the status are the defaults SeedUser already
                    // holds.
                    user.type = e.Text("type", user.type);
                    user.status = e.Text("status", user.status);
                    user.developerName = e.Text("developer_name", "");
                    user.developerWebsite = e.Text("developer_website", "");
                    user.developerDescription = e.Text("developer_description", "");
                    user.signedUp = e.Time("signed_up", now_);
                    user.lastLoggedIn = e.Time("last_logged_in", now_);
                    data_.users.push_back(std::move(user));
                });
    }

    void ReadFriends() {
        // Keyed with the smaller ID first, so 7 with 3 and 3 with 7 both become (3, 7).
        std::map<std::pair<std::int64_t, std::int64_t>, std::string> pairs;
        ForEach(seed_, "friends", "a friendship", {"user_id", "friend_id"},
                [&](const SeedEntry& e) {
                    const SeedFriendship pair{e.Integer("user_id"), e.Integer("friend_id")};
                    users_.Require(pair.userId, e, "user_id");
                    users_.Require(pair.friendId, e, "friend_id");
                    if (pair.userId == pair.friendId) {
                        e.Fail("friend_id", "a user cannot be their own friend");
                    }
                    // Friendship is mutual: a pair listed either way round is the same.
                    const auto [taken, added] =
                        pairs.emplace(std::minmax(pair.userId, pair.friendId), e.Where());
                    if (!added) {
                        e.Fail("", "users " + std::to_string(pair.userId) + " and " +
                                       std::to_string(pair.friendId) + " are already friends, in " +
                                       taken->second);
                    }
                    data_.friends.push_back(pair);
                });
    }

    void ReadTables() {
        std::map<std::int64_t, std::string> primaries;  // game -> entry of its primary table
        ForEach(seed_, "tables", "a table", {"id", "game_id", "name", "description", "primary"},
                [&](const SeedEntry& e) {
                    SeedTable table{e.Integer("id"), e.Integer("game_id"), e.Text("name"),
                                    e.Text("description", ""), e.Flag("primary")};
                    tables_.Claim(table.id, e, "id");
                    games_.Require(table.gameId, e, "game_id");
                    // A game may have no primary table but not two, so only primary ones are
                    // entered in the map.
                    if (table.primary) {
                        const auto [taken, added] = primaries.emplace(table.gameId, e.Where());
                        if (!added) {
                            e.Fail("primary", "game " + std::to_string(table.gameId) +
                                                  " already has a primary table, " + taken->second);
                        }
                    }
                    data_.tables.push_back(std::move(table));
                });
    }

    void ReadScores() {
        ForEach(seed_, "scores", "a score",
                {"table_id", "user_id", "guest", "score", "sort", "extra_data", "stored"},
                [&](const SeedEntry& e) {
                    SeedScore score;
                    score.tableId = e.Integer("table_id");
                    tables_.Require(score.tableId, e, "table_id");
                    // Checked by presence before either is read; otherwise the guest would be
                    // passed over without notice.
                    if (e.Has("user_id") && e.Has("guest")) {
                        e.Fail("", "give either user_id or guest, not both");
                    }
                    score.userId = e.OptionalInteger("user_id");
                    if (score.userId) {
                        users_.Require(*score.userId, e, "user_id");
                    } else {
                        // Required here, so a score with neither field fails as missing "guest".
                        score.guest = e.Text("guest");
                    }
                    score.score = e.Text("score");
                    score.sort = e.Integer("sort");
                    score.extraData = e.Text("extra_data", "");
                    score.stored = e.Time("stored", now_);
                    data_.scores.push_back(std::move(score));
                });
    }

    void ReadTrophies() {
        ForEach(seed_, "trophies", "a trophy",
                {"id", "game_id", "title", "description", "difficulty", "image_url"},
                [&](const SeedEntry& e) {
                    SeedTrophy trophy{e.Integer("id"),
                                      e.Integer("game_id"),
                                      e.Text("title"),
                                      e.Text("description", ""),
                                      e.Text("difficulty", "Bronze"),
                                      e.Text("image_url", "")};
                    trophies_.Claim(trophy.id, e, "id");
                    games_.Require(trophy.gameId, e, "game_id");
                    data_.trophies.push_back(std::move(trophy));
                });
    }

    void ReadAchievements() {
        // Keyed by trophy and user together: different users may hold the same trophy, but no user
        // holds it twice.
        std::map<std::pair<std::int64_t, std::int64_t>, std::string> held;
        ForEach(
            seed_, "achievements", "an achievement", {"trophy_id", "user_id", "achieved"},
            [&](const SeedEntry& e) {
                const SeedAchievement achievement{e.Integer("trophy_id"), e.Integer("user_id"),
                                                  e.Time("achieved", now_)};
                trophies_.Require(achievement.trophyId, e, "trophy_id");
                users_.Require(achievement.userId, e, "user_id");
                const auto [taken, added] =
                    held.emplace(std::pair(achievement.trophyId, achievement.userId), e.Where());
                if (!added) {
                    e.Fail("", "user " + std::to_string(achievement.userId) +
                                   " already holds trophy " + std::to_string(achievement.trophyId) +
                                   ", in " + taken->second);
                }
                data_.achievements.push_back(achievement);
            });
    }

    void ReadData() {
        // Keyed by game, user and key, so (1, 0, "level") and (1, 5, "level") are separate items.
        std::map<std::tuple<std::int64_t, std::int64_t, std::string>, std::string> keys;
        ForEach(seed_, "data", "a data item", {"game_id", "user_id", "key", "value"},
                [&](const SeedEntry& e) {
                    SeedDataItem item{e.Integer("game_id"), 0, e.Text("key"), e.Text("value")};
                    games_.Require(item.gameId, e, "game_id");
                    if (const auto user = e.OptionalInteger("user_id")) {
                        // An explicit 0 is refused here, as no user has that ID; the game's scope
                        // is chosen by leaving the field out.
                        users_.Require(*user, e, "user_id");
                        item.userId = *user;
                    }
                    // The tuple copies the key, so item.key is still there for the message and the
                    // move below.
                    const auto [taken, added] =
                        keys.emplace(std::tuple(item.gameId, item.userId, item.key), e.Where());
                    if (!added) {
                        e.Fail("key", "\"" + item.key + "\" is already a key of that scope, in " +
                                          taken->second);
                    }
                    data_.data.push_back(std::move(item));
                });
    }

    const json& seed_;
    const std::int64_t now_;
    SeedData data_;
    // The text is the kind as it appears in "the seed has no game 4".
    IdRegister games_{"game"};
    IdRegister users_{"user"};
    IdRegister tables_{"table"};
    IdRegister trophies_{"trophy"};
};

}  // namespace

nlohmann::json ReadSeedFile(const std::string& path, std::int64_t now) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // Thrown outside the try, so the path is not put in front twice.
        throw SeedError("cannot open seed file " + path);
    }
    try {
        nlohmann::json seed = ParseBoundedJson(file);
        // The SeedData is dropped: the call is made for its checks, while the file's name can
        // still be added to a fault.
        ReadSeed(seed, now);
        return seed;
    } catch (const std::exception& error) {
        // Puts the file ahead of the entry, as in "seed.json: users[2].id: must be 1 or more".
        throw SeedError(path + ": " + error.what());
    }
}

SeedData ReadSeed(const nlohmann::json& seed, std::int64_t now) {
    return SeedReader(seed, now).Read();
}

}  // namespace kestrove::devserver
