/*
 * Maps a resource path to the function that answers it. The match is exact and case-sensitive, so
 * the caller must strip the API root and the trailing slash first.
 */
#include "tools/devserver/api/endpoints/api_endpoints.h"

#include <map>

namespace kestrove::devserver {

EndpointHandler FindEndpoint(std::string_view resource) {
    // Built once, on the first call. The keys are views of string literals, which live as long as
    // the program; a key made from a temporary string would dangle.
    static const std::map<std::string_view, EndpointHandler> kEndpoints = {
        {"users/auth", AuthenticateUser},
        {"users", FetchUsers},
        {"sessions/open", OpenSession},
        {"sessions/ping", PingSession},
        {"sessions/check", CheckSession},
        {"sessions/close", CloseSession},
        {"friends", ListFriends},
        {"time", ServerTime},
        {"data-store", FetchData},
        {"data-store/get-keys", ListDataKeys},
        {"data-store/remove", RemoveData},
        {"data-store/set", SetData},
        {"data-store/update", UpdateData},
        {"scores/add", AddScore},
        {"scores", ListScores},
        {"scores/get-rank", ScoreRank},
        {"scores/tables", ListScoreTables},
        {"trophies", ListTrophies},
        {"trophies/add-achieved", AchieveTrophy},
        {"trophies/remove-achieved", RevokeTrophy},
    };
    const auto found = kEndpoints.find(resource);
    return found == kEndpoints.end() ? nullptr : found->second;
}

}  // namespace kestrove::devserver
