// Threads started and joined through the system, with a stack of a given size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/outcome.h"

namespace platform {

// A started thread, joined exactly once.
using ThreadHandle = std::uintptr_t;
using ThreadBody = void (*)(void* argument);
// Starts `body(argument)` on a new thread whose stack reserves `stackBytes` of
// address space (POSIX: at least the system's smallest stack). The system's
// reason, with nothing started, when it cannot start.
Outcome<ThreadHandle> StartThread(std::size_t stackBytes, ThreadBody body, void* argument);
// Waits for a thread that StartThread started to end, and releases it.
void JoinThread(ThreadHandle thread);
// Tests replace how StartThread starts a thread (to make it fail, or to watch
// the stack a thread uses); null gives back the system's own. A replacement's
// thread must be one JoinThread can join.
using ThreadStarter = Outcome<ThreadHandle> (*)(std::size_t stackBytes, ThreadBody body,
                                                void* argument);
void SetThreadStarter(ThreadStarter starter);
// The system's own start, for a replacement that passes a start on.
Outcome<ThreadHandle> StartSystemThread(std::size_t stackBytes, ThreadBody body, void* argument);

}  // namespace platform
