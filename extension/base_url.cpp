#include "extension/base_url.h"

namespace {

WideString& StoredBaseUrl() {
    static WideString url;
    return url;
}

}  // namespace

void SetServiceBaseUrl(WideStringView url) {
    StoredBaseUrl() = WideString(url);
}

const WideString& ServiceBaseUrl() {
    return StoredBaseUrl();
}
