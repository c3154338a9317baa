/*
 * Builds the dashboard's JSON with one fixed SELECT for each kind of record, turning each row into
 * an object, and StoreView puts the resulting arrays under their keys. Score tables and trophies
 * run a further query for each row, to nest their scores and holders. Columns are read by
 * position, so a SELECT's column list and the indices used below it must change together. Every
 * list is sorted down to a unique key, so an unchanged store gives the same order each time.
 */
#include "tools/devserver/store_view.h"

#include "tools/devserver/api_endpoints.h"

namespace kestrove::devserver {

namespace {

using nlohmann::json;

// Limits only the listed scores, not the count: a table with 250 scores shows 100 of them and a
// score_count of 250.
constexpr std::int64_t kScoresPerTable = 100;
// In bytes, as std::string counts them.
constexpr std::size_t kLongestValue = 2000;

json Games(Database& db) {
    // Starts as an array, so that an empty table gives [] and not null; the other lists here start
    // the same way.
    json games = json::array();
    Statement rows(db, "SELECT id, name, private_key FROM games ORDER BY id");
    while (rows.Step()) {
        games.push_back(
            {{"id", rows.Integer(0)}, {"name", rows.Text(1)}, {"private_key", rows.Text(2)}});
    }
    return games;
}

// The three developer columns are not selected, so they stay out of the view.
json Users(Database& db) {
    json users = json::array();
    Statement rows(db,
                   "SELECT id, username, token, type, status, signed_up, last_logged_in"
                   " FROM users ORDER BY id");
    while (rows.Step()) {
        users.push_back({{"id", rows.Integer(0)},
                         {"username", rows.Text(1)},
                         {"token", rows.Text(2)},
                         {"type", rows.Text(3)},
                         {"status", rows.Text(4)},
                         {"signed_up", rows.Integer(5)},
                         {"last_logged_in", rows.Integer(6)}});
    }
    return users;
}

json Friends(Database& db) {
    json friends = json::array();
    Statement rows(db, "SELECT user_id, friend_id FROM friends ORDER BY user_id, friend_id");
    while (rows.Step()) {
        friends.push_back({{"user_id", rows.Integer(0)}, {"friend_id", rows.Integer(1)}});
    }
    return friends;
}

// Expired sessions are listed too, not filtered out. With a lifetime of 120 seconds and a last
// ping at 1000, expires_in is 30 when now is 1090 and -30 when now is 1150.
json Sessions(Database& db, std::int64_t now) {
    json sessions = json::array();
    Statement rows(db,
                   "SELECT game_id, user_id, opened, last_ping, status FROM sessions"
                   " ORDER BY game_id, user_id");
    while (rows.Step()) {
        const std::int64_t lastPing = rows.Integer(3);
        sessions.push_back({{"game_id", rows.Integer(0)},
                            {"user_id", rows.Integer(1)},
                            {"opened", rows.Integer(2)},
                            {"last_ping", lastPing},
                            {"status", rows.Text(4)},
                            // Negative once it has expired: it then counts as closed.
                            {"expires_in", lastPing + kSessionLifetime - now}});
    }
    return sessions;
}

// Ranks by the number in sort; score is only the text to display. The ID decides between equal
// scores stored at the same time, so the cut at the limit falls in the same place on each call.
json BestScores(Database& db, std::int64_t table) {
    json scores = json::array();
    // The order of the service's listings: best first, then earliest stored.
    Statement rows(db,
                   "SELECT user_id, guest, score, sort, extra_data, stored FROM scores"
                   " WHERE table_id = ?1 ORDER BY sort DESC, stored ASC, id ASC LIMIT ?2");
    rows.BindAll(table, kScoresPerTable);
    while (rows.Step()) {
        // A guest's score has a null user_id, since a NULL read as an integer is 0 in SQLite and
        // would look like a user ID. A user's score has an empty guest. Both branches for user_id
        // are wrapped in json because the conditional needs one common type.
        scores.push_back({{"user_id", rows.IsNull(0) ? json(nullptr) : json(rows.Integer(0))},
                          {"guest", rows.IsNull(1) ? "" : rows.Text(1)},
                          {"score", rows.Text(2)},
                          {"sort", rows.Integer(3)},
                          {"extra_data", rows.Text(4)},
                          {"stored", rows.Integer(5)}});
    }
    return scores;
}

// The count is a subquery and not a join, so a table without scores is still listed, with a
// score_count of 0 and an empty list.
json Tables(Database& db) {
    json tables = json::array();
    Statement rows(db,
                   "SELECT t.id, t.game_id, t.name, t.description, t.is_primary,"
                   " (SELECT COUNT(*) FROM scores s WHERE s.table_id = t.id)"
                   " FROM score_tables t ORDER BY t.game_id, t.id");
    while (rows.Step()) {
        // Kept in a variable because it is both shown and passed to BestScores, which runs its own
        // statement while this one is still being stepped.
        const std::int64_t id = rows.Integer(0);
        tables.push_back({{"id", id},
                          {"game_id", rows.Integer(1)},
                          {"name", rows.Text(2)},
                          {"description", rows.Text(3)},
                          {"primary", rows.Integer(4) != 0},
                          {"score_count", rows.Integer(5)},
                          {"scores", BestScores(db, id)}});
    }
    return tables;
}

// A trophy nobody holds is still listed, with an empty array of holders. Holders come in the order
// they achieved it, and the user ID settles equal times.
json Trophies(Database& db) {
    json trophies = json::array();
    Statement rows(db,
                   "SELECT id, game_id, title, description, difficulty FROM trophies"
                   " ORDER BY game_id, id");
    while (rows.Step()) {
        const std::int64_t id = rows.Integer(0);
        json holders = json::array();
        // Made anew for each trophy, so no binding or position is left over from the one before.
        Statement held(db,
                       "SELECT user_id, achieved FROM achievements WHERE trophy_id = ?1"
                       " ORDER BY achieved, user_id");
        held.Bind(1, id);
        while (held.Step()) {
            holders.push_back({{"user_id", held.Integer(0)}, {"achieved", held.Integer(1)}});
        }
        trophies.push_back({{"id", id},
                            {"game_id", rows.Integer(1)},
                            {"title", rows.Text(2)},
                            {"description", rows.Text(3)},
                            {"difficulty", rows.Text(4)},
                            {"holders", std::move(holders)}});
    }
    return trophies;
}

// Sorting by user_id within a game puts the game's own scope, user 0, ahead of the items of users
// with positive IDs.
json Data(Database& db) {
    json data = json::array();
    Statement rows(db,
                   "SELECT game_id, user_id, key, value FROM data_items"
                   " ORDER BY game_id, user_id, key");
    while (rows.Step()) {
        std::string value = rows.Text(3);
        // Taken before the cut and before the value is moved away, so value_size tells the full
        // length: a value of 5000 bytes is shown as its first 2000 with a value_size of 5000,
        // while one of exactly 2000 stays whole.
        const std::size_t size = value.size();
        if (size > kLongestValue) {
            value.resize(kLongestValue);
        }
        // user_id 0 is the game's own scope.
        data.push_back({{"game_id", rows.Integer(0)},
                        {"user_id", rows.Integer(1)},
                        {"key", rows.Text(2)},
                        {"value", std::move(value)},
                        {"value_size", size}});
    }
    return data;
}

}  // namespace

// The caller supplies the time, so the now in the result is the same one from which each
// expires_in was worked out.
json StoreView(Database& db, std::int64_t now) {
    return {
        {"now", now},
        {"session_lifetime", kSessionLifetime},
        {"games", Games(db)},
        {"users", Users(db)},
        {"friends", Friends(db)},
        {"sessions", Sessions(db, now)},
        {"tables", Tables(db)},
        {"trophies", Trophies(db)},
        {"data", Data(db)},
    };
}

}  // namespace kestrove::devserver
