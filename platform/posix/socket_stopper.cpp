#include <sys/socket.h>
#include <unistd.h>

#include "platform/socket_stopper.h"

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

}  // namespace platform
