// The service's base URL ("http://" host [":" port]). It is a setting of the
// build: the module sets it when it loads, before anything else runs; a test
// sets its own. Every Extension copies it when it is constructed, so it is set
// on the main thread before an object is made. Until set it is empty, and
// every request then fails at once without reaching out.
#pragma once

#include "platform/text.h"

void SetServiceBaseUrl(WideStringView url);
const WideString& ServiceBaseUrl();
