// The kinds of request; an answer's kind is what expressions test before reading.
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

// "Auth" ... "Time"; "Unknown" for any other value. The text lives as long as the module.
const WideChar* RequestTypeName(RequestType type);
