// The fuzz targets never send a request; nothing listens at this address, so
// one that did would fail at once rather than reach out.
#include "extension/base_url.h"

const WideString& ServiceBaseUrl() {
    static const WideString url = WIDE("http://127.0.0.1:1");
    return url;
}
