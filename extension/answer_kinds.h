// The kinds of answer and the conditions that answers fire. A request
// description names both; expressions test an answer's kind before they read
// it; delivery generates the condition. Games rely on every kind's name (the
// value of expression 1) and on every condition's number: a new kind or
// condition takes a new number, and none is ever renumbered or renamed.
#pragma once

#include <cstdint>

#include "platform/text.h"

enum class RequestType : std::int32_t {
    Auth = 1,
    FetchUsers = 2,
    OpenSession = 3,
    PingSession = 4,
    CheckSession = 5,
    CloseSession = 6,
    FetchScores = 7,
    ScoreTables = 8,
    AddScore = 9,
    GetRank = 10,
    FetchTrophies = 11,
    AchieveTrophy = 12,
    RevokeTrophy = 13,
    SetData = 14,
    UpdateData = 15,
    RemoveData = 16,
    FetchData = 17,
    GetDataKeys = 18,
    Friends = 19,
    Time = 20,
};

struct RequestTypeEntry {
    RequestType type;
    const WideChar* name;
};

// Every kind with its name, each once.
inline constexpr RequestTypeEntry kRequestTypes[] = {
    {RequestType::Auth, WIDE("Auth")},
    {RequestType::FetchUsers, WIDE("FetchUsers")},
    {RequestType::OpenSession, WIDE("OpenSession")},
    {RequestType::PingSession, WIDE("PingSession")},
    {RequestType::CheckSession, WIDE("CheckSession")},
    {RequestType::CloseSession, WIDE("CloseSession")},
    {RequestType::FetchScores, WIDE("FetchScores")},
    {RequestType::ScoreTables, WIDE("ScoreTables")},
    {RequestType::AddScore, WIDE("AddScore")},
    {RequestType::GetRank, WIDE("GetRank")},
    {RequestType::FetchTrophies, WIDE("FetchTrophies")},
    {RequestType::AchieveTrophy, WIDE("AchieveTrophy")},
    {RequestType::RevokeTrophy, WIDE("RevokeTrophy")},
    {RequestType::SetData, WIDE("SetData")},
    {RequestType::UpdateData, WIDE("UpdateData")},
    {RequestType::RemoveData, WIDE("RemoveData")},
    {RequestType::FetchData, WIDE("FetchData")},
    {RequestType::GetDataKeys, WIDE("GetDataKeys")},
    {RequestType::Friends, WIDE("Friends")},
    {RequestType::Time, WIDE("Time")},
};

// "Unknown" for a value that is no kind (no answer yet, for one). The text
// lives as long as the module.
constexpr const WideChar* RequestTypeName(RequestType type) {
    for (const RequestTypeEntry& entry : kRequestTypes) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    return WIDE("Unknown");
}

// Every condition is triggered: delivery generates it when its answer becomes
// the current answer. Each of them but AnyRequestFinished stands for one kind
// of finished request; AnyRequestFinished follows the evaluation of any other.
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
    GameDataSetFromFile = 24,
    GameDataUpdatedFromFile = 25,
    PlayerDataSetFromFile = 27,
    PlayerDataUpdatedFromFile = 28,
    FriendsFetched = 29,
    TimeFetched = 30,
    AnyRequestFinished = 31,
};

// Conditions of the document that no request fires; they are linked all the
// same, as the ones requests fire are.
inline constexpr Condition kReservedConditions[] = {Condition{23}, Condition{26}};

constexpr std::int32_t ConditionNumber(Condition condition) {
    return static_cast<std::int32_t>(condition);
}
