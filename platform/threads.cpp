#include <atomic>

#include "platform/platform.h"

namespace platform {
namespace {

std::atomic<ThreadStarter> installedStarter{nullptr};

}  // namespace

void SetThreadStarter(ThreadStarter starter) {
    installedStarter.store(starter);
}

bool StartThread(std::size_t stackBytes, ThreadBody body, void* argument, ThreadHandle* thread,
                 std::string* error) {
    const ThreadStarter starter = installedStarter.load();
    return starter != nullptr ? starter(stackBytes, body, argument, thread, error)
                              : StartSystemThread(stackBytes, body, argument, thread, error);
}

}  // namespace platform
