// What a seed holds, once read and checked: the whole first content of the
// store. The same form comes back out when the store is exported as a seed,
// so that an exported seed loads into the same store. Times are Unix seconds.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kestrove::devserver {

struct SeedGame {
    std::int64_t id = 0;
    std::string name;
    std::string privateKey;
};

struct SeedUser {
    std::int64_t id = 0;
    std::string username;
    std::string token;
    std::string type = "User";
    std::string status = "Active";
    std::string developerName;
    std::string developerWebsite;
    std::string developerDescription;
    std::int64_t signedUp = 0;
    std::int64_t lastLoggedIn = 0;
};

struct SeedFriendship {
    std::int64_t userId = 0;
    std::int64_t friendId = 0;
};

struct SeedTable {
    std::int64_t id = 0;
    std::int64_t gameId = 0;
    std::string name;
    std::string description;
    bool primary = false;
};

struct SeedScore {
    std::int64_t tableId = 0;
    std::optional<std::int64_t> userId;  // a player's score, or
    std::optional<std::string> guest;    // a guest's
    std::string score;
    std::int64_t sort = 0;
    std::string extraData;
    std::int64_t stored = 0;
};

struct SeedTrophy {
    std::int64_t id = 0;
    std::int64_t gameId = 0;
    std::string title;
    std::string description;
    std::string difficulty = "Bronze";
    std::string imageUrl;
};

struct SeedAchievement {
    std::int64_t trophyId = 0;
    std::int64_t userId = 0;
    std::int64_t achieved = 0;
};

struct SeedDataItem {
    std::int64_t gameId = 0;
    std::int64_t userId = 0;  // 0: the game's own scope
    std::string key;
    std::string value;
};

struct SeedData {
    std::vector<SeedGame> games;
    std::vector<SeedUser> users;
    std::vector<SeedFriendship> friends;
    std::vector<SeedTable> tables;
    std::vector<SeedScore> scores;
    std::vector<SeedTrophy> trophies;
    std::vector<SeedAchievement> achievements;
    std::vector<SeedDataItem> data;
};

// The seed file's form of `seed`, lists and fields in the order a seed is
// written, every time as Unix seconds.
nlohmann::ordered_json SeedToJson(const SeedData& seed);

}  // namespace kestrove::devserver
