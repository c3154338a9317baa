// Play sessions: the queries of actions 5 to 9. Each carries the stored identity.
#pragma once

#include "extension/extension.h"
#include "platform/text.h"

WideString ComposeOpenSession(const ConfigSnapshot& config);  // action 5
WideString ComposePingSession(const ConfigSnapshot& config);  // action 6
WideString ComposePingSessionWithStatus(const ConfigSnapshot& config,
                                        WideStringView status);  // action 7
WideString ComposeCheckSession(const ConfigSnapshot& config);    // action 8
WideString ComposeCloseSession(const ConfigSnapshot& config);    // action 9
