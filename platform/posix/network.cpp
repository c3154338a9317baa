#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "platform/network.h"

namespace platform {

SocketStopper::~SocketStopper() {
    std::lock_guard lock(mutex);
    Release();
}

void SocketStopper::Release() {
    if (tracking) {
        close(static_cast<int>(own));
        tracking = false;
    }
}

void SocketStopper::Track(std::uintptr_t socket) {
    std::lock_guard lock(mutex);
    // A library trying one address after another makes a socket for each; only
    // the newest one matters.
    Release();
    const int copy = dup(static_cast<int>(socket));
    if (copy < 0) {
        // Without a descriptor of our own the socket cannot be stopped later;
        // it can still be refused now.
        if (stopped) {
            shutdown(static_cast<int>(socket), SHUT_RDWR);
        }
        return;
    }
    own = static_cast<std::uintptr_t>(copy);
    tracking = true;
    if (stopped) {
        shutdown(copy, SHUT_RDWR);
    }
}

void SocketStopper::Stop() {
    std::lock_guard lock(mutex);
    stopped = true;
    // Shutting the socket down (not closing it) wakes every wait on it, also a
    // connection still being made, and leaves the descriptors to their owners.
    if (tracking) {
        shutdown(static_cast<int>(own), SHUT_RDWR);
    }
}

bool SocketStopper::Stopped() const {
    std::lock_guard lock(mutex);
    return stopped;
}

QuietBrokenPipes::QuietBrokenPipes() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t before;
    // Only when it was not blocked already, so that the destructor does not
    // take away a SIGPIPE that the thread's owner is waiting for.
    if (pthread_sigmask(SIG_BLOCK, &pipe, &before) == 0) {
        blocked = sigismember(&before, SIGPIPE) == 0;
    }
}

QuietBrokenPipes::~QuietBrokenPipes() {
    if (!blocked) {
        return;
    }
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // A failed write raises SIGPIPE for the writing thread; take it away while
    // it is still blocked, so that unblocking delivers nothing.
    const timespec now{0, 0};
    while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

SystemHttpResult SystemHttpGet(const SystemHttpRequest& /*request*/) {
    SystemHttpResult result;
    result.error = "this system has no HTTP client of its own";
    return result;
}

}  // namespace platform
