// Friends and server time: the queries of actions 36 and 37.
#pragma once

#include "extension/extension.h"
#include "platform/text.h"

WideString ComposeFetchFriends(const ConfigSnapshot& config);  // action 36
WideString ComposeFetchTime(const ConfigSnapshot& config);     // action 37
