// What the process and this module are: their paths, the command line, the
// calling thread.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace platform {

// Full path of this module (the .mfx), as the loader knows it.
WideString ModulePath();
// Full path of the process's executable; the long form when the system gives one.
WideString ExecutablePath();
// The process's command line as one text.
WideString CommandLine();
std::uint32_t CurrentThreadId();

}  // namespace platform
