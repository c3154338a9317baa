/*
 * Chooses the state folder from the environment, XDG_STATE_HOME before HOME, and returns it as
 * wide text ending in a slash, so a file name can be appended directly.
 */
#include <cstdlib>
#include <string>

#include "platform/text_conversion.h"
#include "platform/user_state.h"

namespace platform {
namespace {

// An absolute path from the environment, or nothing.
const char* AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An empty value fails as well, since its first character is the terminator; a relative
    // XDG_STATE_HOME therefore falls through to HOME.
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

}  // namespace

Outcome<WideString> UserStateDirectory() {
    std::string directory;
    if (const char* state = AbsoluteFromEnvironment("XDG_STATE_HOME")) {
        directory = std::string(state) + "/kestrove/";
    } else if (const char* home = AbsoluteFromEnvironment("HOME")) {
        directory = std::string(home) + "/.local/state/kestrove/";
    } else {
        return Fail("neither XDG_STATE_HOME nor HOME names an absolute folder");
    }
    return Utf8ToWide(directory);
}

}  // namespace platform
