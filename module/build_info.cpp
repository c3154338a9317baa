// What the module tells a program that inspects it about its build: the
// release's version and the address of the service it was built for, which
// `kestrove-host info` shows. A game maker with modules for more than one
// address can tell them apart, while the runtime's view of the module is that
// of its usual entry points only.
#include "sdk/exports.h"

// CMake refuses an address holding a quotation mark or a backslash, so the
// text below is always valid JSON.
KESTROVE_EXPORT const char* KestroveBuildInfo() {
    return "{\"version\": \"" KESTROVE_VERSION "\", \"baseUrl\": \"" KESTROVE_BASE_URL "\"}";
}
