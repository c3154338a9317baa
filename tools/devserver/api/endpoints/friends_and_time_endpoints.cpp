/*
 * Answers two small read-only requests: a user's friends, which needs valid user credentials, and
 * the service's time, which needs none and is split into UTC calendar parts.
 */
#include <ctime>

#include "tools/devserver/api/endpoints/api_endpoints.h"

namespace kestrove::devserver {

namespace {

std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

nlohmann::json ListFriends(ApiRequest& request) {
    const std::int64_t user = request.AuthenticatedUser();
    // Friendship is mutual: the seed may list a pair in either direction.
    Statement friends(request.db,
                      "SELECT friend_id FROM friends WHERE user_id = ?1"
                      " UNION SELECT user_id FROM friends WHERE friend_id = ?1 ORDER BY 1");
    // One bind fills both uses of ?1. UNION also drops duplicates, so a pair listed in both
    // directions yields the friend once.
    friends.Bind(1, user);
    nlohmann::json list = nlohmann::json::array();
    while (friends.Step()) {
        list.push_back({{"friend_id", std::to_string(friends.Integer(0))}});
    }
    return {{"friends", std::move(list)}};
}

nlohmann::json ServerTime(ApiRequest& request) {
    const std::time_t now = static_cast<std::time_t>(request.now);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // tm_year counts from 1900 and tm_mon from 0, hence the additions: 124 and 0 become "2024" and
    // "01". The timestamp is a number, while the calendar parts are text.
    return {
        {"timestamp", request.now},
        {"timezone", "UTC"},
        {"year", std::to_string(utc.tm_year + 1900)},
        {"month", TwoDigits(utc.tm_mon + 1)},
        {"day", TwoDigits(utc.tm_mday)},
        {"hour", TwoDigits(utc.tm_hour)},
        {"minute", TwoDigits(utc.tm_min)},
        {"second", TwoDigits(utc.tm_sec)},
    };
}

}  // namespace kestrove::devserver
