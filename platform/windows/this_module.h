// The module (the .mfx, or the program) that holds this code (Windows).
#pragma once

#include <windows.h>

namespace platform {

// Null only when the system cannot tell.
HMODULE ThisModule();

}  // namespace platform
