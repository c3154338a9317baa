/*
 * Keeps the URL in a function-local static, made on first use, so it is ready even during other
 * files' static initialization.
 */
#include "tests/support/test_base_url.h"

#include <utility>

#include "extension/base_url.h"

namespace {

WideString& TestBaseUrl() {
    static WideString url = WIDE("http://127.0.0.1:1");
    return url;
}

}  // namespace

void SetTestBaseUrl(WideString url) {
    TestBaseUrl() = std::move(url);
}

const WideString& ServiceBaseUrl() {
    return TestBaseUrl();
}
