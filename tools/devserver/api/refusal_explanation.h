// Why the service refused a request whose message cannot say it, in the words
// of the developer watching the console or the dashboard: the API's answer
// stays as the real service gives it, and this goes to the request log only.
// Neither the token sent nor the stored one is ever part of it.
#pragma once

#include <string>
#include <string_view>

#include "tools/devserver/store/sqlite_database.h"

namespace kestrove::devserver {

// At most this many games are named when a request's game is unknown.
inline constexpr int kMostExplainedGames = 10;

// For "No such user with the credentials passed in could be found.": no player
// of that name (with the nearest name the store holds, when one is near), or a
// player whose token is another.
std::string ExplainUnknownCredentials(Database& db, std::string_view username,
                                      std::string_view token);

// For "The game ID you passed in does not point to a valid game.": the games
// the store holds, the first kMostExplainedGames of them by ID, and how many more.
std::string ExplainUnknownGame(Database& db, std::string_view gameText);

}  // namespace kestrove::devserver
