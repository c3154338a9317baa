/*
 * Writes a whole seed as one JSON object with eight lists, each present even when empty. The
 * ordered JSON type keeps members as they were inserted, so the order of the statements here is
 * the order of the output. Scores and data items go through helpers because their set of fields
 * varies from entry to entry.
 */
#include "tools/devserver/seed_data.h"

namespace kestrove::devserver {

namespace {

using json = nlohmann::ordered_json;

// Names the player by exactly one of "user_id" and "guest", since a reader may refuse both
// together. With neither set, the guest is written as an empty text, so the field is still there.
json ScoreToJson(const SeedScore& score) {
    json entry = {{"table_id", score.tableId}};
    if (score.userId) {
        entry["user_id"] = *score.userId;
    } else {
        entry["guest"] = score.guest.value_or("");
    }
    // update adds these after the fields already present, which keeps the player next to the
    // table.
    entry.update({{"score", score.score},
                  {"sort", score.sort},
                  {"extra_data", score.extraData},
                  {"stored", score.stored}});
    return entry;
}

// User 0 means the game's own scope and is expressed by leaving "user_id" out; written as 0 it
// would name a user, and a seed's user IDs start at 1.
json DataItemToJson(const SeedDataItem& item) {
    json entry = {{"game_id", item.gameId}};
    if (item.userId != 0) {
        entry["user_id"] = item.userId;
    }
    entry.update({{"key", item.key}, {"value", item.value}});
    return entry;
}

}  // namespace

json SeedToJson(const SeedData& seed) {
    json out = json::object();
    // The reference points into `out`, which holds its members in a vector, so adding the next
    // list may move this one. Each list is therefore filled before the next is added.
    auto& games = out["games"] = json::array();
    for (const SeedGame& game : seed.games) {
        // Each item is a two-part list starting with a text, which the JSON library turns into an
        // object with those names.
        games.push_back({{"id", game.id}, {"name", game.name}, {"private_key", game.privateKey}});
    }
    auto& users = out["users"] = json::array();
    for (const SeedUser& user : seed.users) {
        users.push_back({{"id", user.id},
                         {"username", user.username},
                         {"token", user.token},
                         {"type", user.type},
                         {"status", user.status},
                         {"developer_name", user.developerName},
                         {"developer_website", user.developerWebsite},
                         {"developer_description", user.developerDescription},
                         {"signed_up", user.signedUp},
                         {"last_logged_in", user.lastLoggedIn}});
    }
    auto& friends = out["friends"] = json::array();
    for (const SeedFriendship& pair : seed.friends) {
        friends.push_back({{"user_id", pair.userId}, {"friend_id", pair.friendId}});
    }
    auto& tables = out["tables"] = json::array();
    for (const SeedTable& table : seed.tables) {
        tables.push_back({{"id", table.id},
                          {"game_id", table.gameId},
                          {"name", table.name},
                          {"description", table.description},
                          {"primary", table.primary}});
    }
    auto& scores = out["scores"] = json::array();
    for (const SeedScore& score : seed.scores) {
        scores.push_back(ScoreToJson(score));
    }
    auto& trophies = out["trophies"] = json::array();
    for (const SeedTrophy& trophy : seed.trophies) {
        trophies.push_back({{"id", trophy.id},
                            {"game_id", trophy.gameId},
                            {"title", trophy.title},
                            {"description", trophy.description},
                            {"difficulty", trophy.difficulty},
                            {"image_url", trophy.imageUrl}});
    }
    auto& achievements = out["achievements"] = json::array();
    for (const SeedAchievement& achievement : seed.achievements) {
        achievements.push_back({{"trophy_id", achievement.trophyId},
                                {"user_id", achievement.userId},
                                {"achieved", achievement.achieved}});
    }
    auto& data = out["data"] = json::array();
    for (const SeedDataItem& item : seed.data) {
        data.push_back(DataItemToJson(item));
    }
    return out;
}

}  // namespace kestrove::devserver
