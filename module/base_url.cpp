#include "extension/base_url.h"

// One more level of expansion, so that the macro's value, not its name, meets
// the prefix of a wide literal.
#define KESTROVE_WIDEN(text) WIDE(text)

const WideString& ServiceBaseUrl() {
    static const WideString url = KESTROVE_WIDEN(KESTROVE_BASE_URL);
    return url;
}
