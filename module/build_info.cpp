// What the module tells a program that inspects it about its build: the
// release's version, the address of the service it was built for and whether
// that makes it a local build, which `kestrove-host info` shows and
// `kestrove-host check-install` reads. A game maker with modules for more than
// one address can tell them apart, while the runtime's view of the module is
// that of its usual entry points only.
#include "sdk/exports.h"

// Whether the module is built for another address than the public service's.
#if KESTROVE_LOCAL_BUILD
#define KESTROVE_LOCAL_BUILD_TEXT "true"
#else
#define KESTROVE_LOCAL_BUILD_TEXT "false"
#endif

// CMake refuses an address holding a quotation mark or a backslash, so the
// text below is always valid JSON.
KESTROVE_EXPORT const char* KestroveBuildInfo() {
    return "{\"version\": \"" KESTROVE_VERSION "\", \"baseUrl\": \"" KESTROVE_BASE_URL
           "\", \"local\": " KESTROVE_LOCAL_BUILD_TEXT "}";
}
