// The system's words for an error code (Windows).
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// In UTF-8, without the full stop and line end the system puts after them.
std::string SystemMessage(DWORD code);

}  // namespace platform
