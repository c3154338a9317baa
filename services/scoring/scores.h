// Scores: the queries of actions 10, 11, 13 and 40. For the optional integers
// (table ID, limit, better than, worse than) -1 means "left out".
#pragma once

#include <cstdint>

#include "extension/extension.h"
#include "platform/text.h"

// Action 10: as the signed-in user.
WideString ComposeAddScore(const ConfigSnapshot& config, WideStringView score, std::int32_t sort,
                           std::int32_t tableId, WideStringView extraData);
// Action 11: as the guest named by action 2.
WideString ComposeAddGuestScore(const ConfigSnapshot& config, WideStringView score,
                                std::int32_t sort, std::int32_t tableId, WideStringView extraData);
// Action 13: no identity.
WideString ComposeFetchScores(const ConfigSnapshot& config, std::int32_t tableId,
                              std::int32_t limit, std::int32_t betterThan, std::int32_t worseThan);
// Action 40: the user's identity when both halves are set, else the guest name
// when set, else nothing.
WideString ComposeFetchScoresAsPlayer(const ConfigSnapshot& config, std::int32_t tableId,
                                      std::int32_t limit, std::int32_t betterThan,
                                      std::int32_t worseThan);
