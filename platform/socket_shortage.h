// Why no socket could be made: the process or the system has run out.
#pragma once

#include <string>

namespace platform {

// The system's words for why this thread's last socket call failed, when it
// failed for want of descriptors, buffers or memory ("Too many open files");
// empty for any other failure, or none. Read right after the call, before
// anything else on the thread can change what the system kept of it.
std::string SocketShortage();

}  // namespace platform
