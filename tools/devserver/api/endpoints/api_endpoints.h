// The service's resources under "/api/game/v1_2/". Each endpoint returns the
// members of its answer beside "success" (an empty object when it has none)
// or throws ApiRefusal.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "tools/devserver/api/api_request.h"

namespace kestrove::devserver {

using EndpointHandler = nlohmann::json (*)(ApiRequest&);

// `resource` is the path after "/api/game/v1_2/" without a trailing slash, such
// as "scores/get-rank"; unknown resources give nullptr.
EndpointHandler FindEndpoint(std::string_view resource);

// Users.
nlohmann::json AuthenticateUser(ApiRequest& request);
nlohmann::json FetchUsers(ApiRequest& request);
// Sessions.
nlohmann::json OpenSession(ApiRequest& request);
nlohmann::json PingSession(ApiRequest& request);
nlohmann::json CheckSession(ApiRequest& request);
nlohmann::json CloseSession(ApiRequest& request);
// Friends and time.
nlohmann::json ListFriends(ApiRequest& request);
nlohmann::json ServerTime(ApiRequest& request);
// Data store.
nlohmann::json FetchData(ApiRequest& request);
nlohmann::json ListDataKeys(ApiRequest& request);
nlohmann::json RemoveData(ApiRequest& request);
nlohmann::json SetData(ApiRequest& request);
nlohmann::json UpdateData(ApiRequest& request);
// Scores and tables.
nlohmann::json AddScore(ApiRequest& request);
nlohmann::json ListScores(ApiRequest& request);
nlohmann::json ScoreRank(ApiRequest& request);
nlohmann::json ListScoreTables(ApiRequest& request);
// Trophies.
nlohmann::json ListTrophies(ApiRequest& request);
nlohmann::json AchieveTrophy(ApiRequest& request);
nlohmann::json RevokeTrophy(ApiRequest& request);

}  // namespace kestrove::devserver
