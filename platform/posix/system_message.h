// The system's words for an error number (POSIX).
#pragma once

#include <string>

namespace platform {

std::string SystemMessage(int error);

}  // namespace platform
