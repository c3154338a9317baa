// Trophies: the queries of actions 15 to 19. Each carries the stored identity;
// the trophy ID has no absent marker.
#pragma once

#include <cstdint>

#include "extension/extension.h"
#include "platform/text.h"

WideString ComposeFetchTrophy(const ConfigSnapshot& config, std::int32_t trophyId);    // 15
WideString ComposeFetchAllTrophies(const ConfigSnapshot& config);                      // 16
WideString ComposeFetchAchievedTrophies(const ConfigSnapshot& config);                 // 17
WideString ComposeAchieveTrophy(const ConfigSnapshot& config, std::int32_t trophyId);  // 18
WideString ComposeRevokeTrophy(const ConfigSnapshot& config, std::int32_t trophyId);   // 19
