// The object's conditions by what they stand for. Conditions 0 to 30 each
// stand for one kind of finished request; 31 for any. Every one is triggered:
// delivery generates it when its answer becomes the current answer.
#pragma once

#include <cstdint>

enum class Condition : std::int32_t {
    Authenticated = 0,
    UsersFetched = 1,
    SessionOpened = 2,
    SessionPinged = 3,
    SessionChecked = 4,
    SessionClosed = 5,
    ScoreAdded = 6,
    RankFetched = 7,
    ScoresFetched = 8,
    TablesFetched = 9,
    TrophiesFetched = 10,
    TrophyAchieved = 11,
    TrophyRevoked = 12,
    GameDataFetched = 13,
    GameKeysListed = 14,
    GameDataRemoved = 15,
    GameDataSet = 16,
    GameDataUpdated = 17,
    PlayerDataFetched = 18,
    PlayerKeysListed = 19,
    PlayerDataRemoved = 20,
    PlayerDataSet = 21,
    PlayerDataUpdated = 22,
    // 23 and 26 are reserved: no request fires them.
    GameDataSetFromFile = 24,
    GameDataUpdatedFromFile = 25,
    PlayerDataSetFromFile = 27,
    PlayerDataUpdatedFromFile = 28,
    FriendsFetched = 29,
    TimeFetched = 30,
    AnyRequestFinished = 31,
};

constexpr std::int32_t ConditionNumber(Condition condition) {
    return static_cast<std::int32_t>(condition);
}
