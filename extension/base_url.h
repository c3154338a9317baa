// The service's base URL ("http://" host [":" port]). It is a setting of the
// build: the module sets it when it loads, before anything else runs; a test
// sets its own. Every Extension copies it when it is constructed, so it is set
// on the main thread before an object is made. Until set it is empty, and
// every request then fails at once without reaching out.
//
// A request goes to the base URL, and is always signed with it. Only a local
// build of the module, made for a local service, installs a lookup that may
// send it elsewhere on this machine: where that service says it listens.
#pragma once

#include <string>

#include "platform/text.h"

void SetServiceBaseUrl(WideStringView url);
const WideString& ServiceBaseUrl();

// Where one request goes, and what sent it there when that is not the base
// URL itself, in words for trace lines ("" for the base URL).
struct RequestDestination {
    std::string url;
    std::string source;
};

// A lookup runs on the request's thread as the request is composed, so it
// follows a service that moved while the game ran; it must not throw.
using DestinationLookup = RequestDestination (*)(const std::string& baseUrl);

// Installed once, as the module loads, before any request.
void SetDestinationLookup(DestinationLookup lookup);
// The base URL itself, unless a lookup is installed.
RequestDestination DestinationOf(const std::string& baseUrl);
