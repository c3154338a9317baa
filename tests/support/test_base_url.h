// The service's base URL for test programs that link the client code directly
// (the module itself is built with its own, fixed one). An Extension copies
// the URL when it is constructed, so set it before constructing one.
#pragma once

#include "platform/text.h"

// Default "http://127.0.0.1:1": nothing listens there, so a test that forgets
// to point the object at its own server fails fast instead of reaching out.
void SetTestBaseUrl(WideString url);
