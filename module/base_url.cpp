#include "extension/base_url.h"

const WideString& ServiceBaseUrl() {
    static const WideString url = WIDE(KESTROVE_BASE_URL);
    return url;
}
