/*
 * Carries a whole seed between a SeedData and the database, in both directions. LoadSeed has
 * ReadSeed turn the JSON into a SeedData, which StoreSeed inserts; ExportStore selects the same
 * eight tables back into one. Columns and fields are matched by position alone, so a new column
 * has to be added to the insert, the select and the struct in step. Games, users, score tables and
 * trophies keep their ids on the way, so the rows that refer to them still match.
 */
#include "tools/devserver/seed_store.h"

#include "tools/devserver/seed_reader.h"

namespace kestrove::devserver {

// Rows that others refer to by id go in first: games and users before friends, score tables before
// scores, trophies before achievements. In another order a row could name an id that is not there
// yet, which a foreign key check would reject. These are plain inserts: they add to what the
// tables hold and replace nothing, and an empty list adds no rows.
void StoreSeed(Database& db, const SeedData& seed) {
    for (const SeedGame& game : seed.games) {
        Statement(db, "INSERT INTO games (id, name, private_key) VALUES (?1, ?2, ?3)")
            .BindAll(game.id, game.name, game.privateKey)
            .Run();
    }
    for (const SeedUser& user : seed.users) {
        Statement(db,
                  "INSERT INTO users (id, username, token, type, status, developer_name,"
                  " developer_website, developer_description, signed_up, last_logged_in)"
                  " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
            .BindAll(user.id, user.username, user.token, user.type, user.status, user.developerName,
                     user.developerWebsite, user.developerDescription, user.signedUp,
                     user.lastLoggedIn)
            .Run();
    }
    // One row for each pair, in the direction given: the pair 1, 2 stores (1, 2) and no (2, 1).
    for (const SeedFriendship& pair : seed.friends) {
        Statement(db, "INSERT INTO friends (user_id, friend_id) VALUES (?1, ?2)")
            .BindAll(pair.userId, pair.friendId)
            .Run();
    }
    for (const SeedTable& table : seed.tables) {
        // The bool is bound as the integer 1 or 0, which ExportStore turns back with != 0.
        Statement(db,
                  "INSERT INTO score_tables (id, game_id, name, description, is_primary)"
                  " VALUES (?1, ?2, ?3, ?4, ?5)")
            .BindAll(table.id, table.gameId, table.name, table.description,
                     std::int64_t{table.primary})
            .Run();
    }
    // The insert names no id, so the database gives one. ExportStore sorts by it, which makes the
    // order of seed.scores part of the data.
    for (const SeedScore& score : seed.scores) {
        Statement(db,
                  "INSERT INTO scores (table_id, user_id, guest, score, sort, extra_data, stored)"
                  " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
            .BindAll(score.tableId, score.userId, score.guest, score.score, score.sort,
                     score.extraData, score.stored)
            .Run();
    }
    for (const SeedTrophy& trophy : seed.trophies) {
        Statement(db,
                  "INSERT INTO trophies (id, game_id, title, description, difficulty, image_url)"
                  " VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
            .BindAll(trophy.id, trophy.gameId, trophy.title, trophy.description, trophy.difficulty,
                     trophy.imageUrl)
            .Run();
    }
    for (const SeedAchievement& achievement : seed.achievements) {
        Statement(db, "INSERT INTO achievements (trophy_id, user_id, achieved) VALUES (?1, ?2, ?3)")
            .BindAll(achievement.trophyId, achievement.userId, achievement.achieved)
            .Run();
    }
    for (const SeedDataItem& item : seed.data) {
        Statement(db,
                  "INSERT INTO data_items (game_id, user_id, key, value) VALUES (?1, ?2, ?3, ?4)")
            .BindAll(item.gameId, item.userId, item.key, item.value)
            .Run();
    }
}

// ReadSeed finishes before the first insert, so a seed it throws on leaves the database as it was.
void LoadSeed(Database& db, const nlohmann::json& seed, std::int64_t now) {
    StoreSeed(db, ReadSeed(seed, now));
}

// Each select states its order, because SQL promises none without ORDER BY and the same contents
// should export the same way twice. Columns count from 0 here, while the parameters of the inserts
// count from ?1. An empty table leaves its list empty.
SeedData ExportStore(Database& db) {
    SeedData seed;
    Statement games(db, "SELECT id, name, private_key FROM games ORDER BY id");
    while (games.Step()) {
        seed.games.push_back({games.Integer(0), games.Text(1), games.Text(2)});
    }
    Statement users(db,
                    "SELECT id, username, token, type, status, developer_name, developer_website,"
                    " developer_description, signed_up, last_logged_in FROM users ORDER BY id");
    while (users.Step()) {
        seed.users.push_back({users.Integer(0), users.Text(1), users.Text(2), users.Text(3),
                              users.Text(4), users.Text(5), users.Text(6), users.Text(7),
                              users.Integer(8), users.Integer(9)});
    }
    // The insert gives friendships no id, so SQLite's own rowid stands in for one to order them
    // by.
    Statement friends(db, "SELECT user_id, friend_id FROM friends ORDER BY rowid");
    while (friends.Step()) {
        seed.friends.push_back({friends.Integer(0), friends.Integer(1)});
    }
    Statement tables(
        db, "SELECT id, game_id, name, description, is_primary FROM score_tables ORDER BY id");
    while (tables.Step()) {
        seed.tables.push_back({tables.Integer(0), tables.Integer(1), tables.Text(2), tables.Text(3),
                               tables.Integer(4) != 0});
    }
    // In the order they were stored, so that equal scores keep their order.
    Statement scores(db,
                     "SELECT table_id, user_id, guest, score, sort, extra_data, stored"
                     " FROM scores ORDER BY id");
    while (scores.Step()) {
        // A new object for each row: one reused from the row before would carry that row's userId
        // into a guest's score.
        SeedScore score;
        score.tableId = scores.Integer(0);
        // Tests for NULL rather than zero, so a user_id of 0 still counts as a user. The guest
        // column is read only when there is no user, and the field that does not apply stays as
        // SeedScore starts it.
        if (!scores.IsNull(1)) {
            score.userId = scores.Integer(1);
        } else {
            score.guest = scores.Text(2);
        }
        score.score = scores.Text(3);
        score.sort = scores.Integer(4);
        score.extraData = scores.Text(5);
        score.stored = scores.Integer(6);
        seed.scores.push_back(std::move(score));
    }
    Statement trophies(
        db,
        "SELECT id, game_id, title, description, difficulty, image_url FROM trophies ORDER BY id");
    while (trophies.Step()) {
        seed.trophies.push_back({trophies.Integer(0), trophies.Integer(1), trophies.Text(2),
                                 trophies.Text(3), trophies.Text(4), trophies.Text(5)});
    }
    // Sorted by the pair itself, not by when it was stored: trophy 1 with user 9 comes before
    // trophy 2 with user 1.
    Statement achievements(
        db, "SELECT trophy_id, user_id, achieved FROM achievements ORDER BY trophy_id, user_id");
    while (achievements.Step()) {
        seed.achievements.push_back(
            {achievements.Integer(0), achievements.Integer(1), achievements.Integer(2)});
    }
    Statement data(
        db, "SELECT game_id, user_id, key, value FROM data_items ORDER BY game_id, user_id, key");
    while (data.Step()) {
        seed.data.push_back({data.Integer(0), data.Integer(1), data.Text(2), data.Text(3)});
    }
    return seed;
}

}  // namespace kestrove::devserver
