// The data store: the queries of actions 20 to 29 and, with a file's content
// as the value, of actions 31, 32, 34 and 35.
#pragma once

#include "extension/extension.h"
#include "extension/query.h"
#include "platform/text.h"

// The game's own store sends no identity; the player's store sends the stored one.
enum class DataScope { Game, Player };

// The path literal + game ID + the identity when the scope is the player's.
QueryBuilder DataStoreQuery(WideStringView pathLiteral, const ConfigSnapshot& config,
                            DataScope scope);

// Actions 20 and 25.
WideString ComposeFetchData(const ConfigSnapshot& config, DataScope scope, WideStringView key);
// Actions 21 and 26; an empty pattern is left out.
WideString ComposeGetDataKeys(const ConfigSnapshot& config, DataScope scope,
                              WideStringView pattern);
// Actions 22 and 27.
WideString ComposeRemoveData(const ConfigSnapshot& config, DataScope scope, WideStringView key);
// Actions 23 and 28.
WideString ComposeSetData(const ConfigSnapshot& config, DataScope scope, WideStringView key,
                          WideStringView data);
// Actions 24 and 29: key, value, operation.
WideString ComposeUpdateData(const ConfigSnapshot& config, DataScope scope, WideStringView key,
                             WideStringView value, WideStringView operation);
