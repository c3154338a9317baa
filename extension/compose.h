// The path and query of one request, composed from its description: the path
// literal, the game ID, the identity the description names and each query
// parameter by its rule. This is the one place where the stored identity is
// written into a query.
#pragma once

#include "extension/extension.h"
#include "extension/request_description.h"
#include "platform/text.h"

// "/api/game/v1_2/" + path + "?game_id=" + game ID, the identity, then the
// parameters in order. The game ID and the stored identity go in as stored:
// the setter actions and the authentication have encoded them already, and a
// game ID from the property is sent as typed.
WideString ComposeRequest(const RequestDescription& request, const ConfigSnapshot& config,
                          const RequestArguments& arguments);
