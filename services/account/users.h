// Users and authentication: the preparations that store the identity actions 0
// and 1 send, and the rebuilt avatar address of expression 12.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "extension/extension.h"
#include "extension/request_description.h"
#include "platform/text.h"

// Action 0: stores the encoded name and token given (arguments 0 and 1), and
// puts exactly these into the request, even if another authentication stores
// its own meanwhile.
bool StoreGivenIdentity(Extension& ext, const RequestDescription& request, ConfigSnapshot& config,
                        RequestArguments& arguments);
// Action 1: the same with lines 2 and 3 of the credentials file; a value whose
// line the file does not reach keeps what was stored before.
bool StoreCredentialsFileIdentity(Extension& ext, const RequestDescription& request,
                                  ConfigSnapshot& config, RequestArguments& arguments);

// Expression 12: the service's "avatar_url" (UTF-8) rebuilt on our avatar host
// with `pathNumber` as the size directory. Nothing for an address too short
// to hold the service's own base.
std::optional<WideString> AvatarAddress(std::string_view avatarUrl, std::int32_t pathNumber);
