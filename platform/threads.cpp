/*
 * Sends each thread start through a replaceable function pointer, atomic so that it may be swapped
 * while other threads are starting theirs.
 */
#include <atomic>

#include "platform/threads.h"

namespace platform {
namespace {

std::atomic<ThreadStarter> installedStarter{nullptr};

}  // namespace

void SetThreadStarter(ThreadStarter starter) {
    installedStarter.store(starter);
}

Outcome<ThreadHandle> StartThread(std::size_t stackBytes, ThreadBody body, void* argument) {
    // Read once, so the pointer tested is the pointer called.
    const ThreadStarter starter = installedStarter.load();
    return starter != nullptr ? starter(stackBytes, body, argument)
                              : StartSystemThread(stackBytes, body, argument);
}

}  // namespace platform
