// Requests made for the signed-in player carry the stored identity right after
// the game ID, also when it is empty (before any authentication).
#pragma once

#include "extension/extension.h"
#include "extension/query.h"

inline QueryBuilder PlayerQuery(WideStringView pathLiteral, const ConfigSnapshot& config) {
    QueryBuilder query(pathLiteral, config.gameId);
    query.Raw("username", config.username).Raw("user_token", config.userToken);
    return query;
}
