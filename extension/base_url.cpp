#include "extension/base_url.h"

namespace {

WideString& StoredBaseUrl() {
    static WideString url;
    return url;
}

// Set while the module loads, before any thread exists, and only read later.
DestinationLookup installedLookup = nullptr;

}  // namespace

void SetServiceBaseUrl(WideStringView url) {
    StoredBaseUrl() = WideString(url);
}

const WideString& ServiceBaseUrl() {
    return StoredBaseUrl();
}

void SetDestinationLookup(DestinationLookup lookup) {
    installedLookup = lookup;
}

RequestDestination DestinationOf(const std::string& baseUrl) {
    return installedLookup != nullptr ? installedLookup(baseUrl)
                                      : RequestDestination{baseUrl, std::string()};
}
