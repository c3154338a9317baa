// Score tables and ranks: the queries of actions 12 and 14.
#pragma once

#include <cstdint>

#include "extension/extension.h"
#include "platform/text.h"

// Action 12: a table ID of -1 is left out; the sort value is always sent.
WideString ComposeFetchRank(const ConfigSnapshot& config, std::int32_t sort, std::int32_t tableId);
// Action 14: the game ID alone.
WideString ComposeFetchScoreTables(const ConfigSnapshot& config);
