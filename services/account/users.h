// Users and authentication: the queries of actions 0, 1, 3 and 4 and the
// rebuilt avatar address of expression 12.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "extension/extension.h"
#include "platform/text.h"

// Actions 0 and 1: the identity as the configuration holds it, already encoded.
WideString ComposeAuthenticate(const ConfigSnapshot& config);
// Action 3.
WideString ComposeFetchUserByName(const ConfigSnapshot& config, WideStringView username);
// Action 4.
WideString ComposeFetchUserById(const ConfigSnapshot& config, std::int32_t userId);

// Expression 12: the service's "avatar_url" (UTF-8) rebuilt on our avatar host
// with `pathNumber` as the size directory. Nothing for an address too short
// to hold the service's own base.
std::optional<WideString> AvatarAddress(std::string_view avatarUrl, std::int32_t pathNumber);
