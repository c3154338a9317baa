#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/socket_stopper.h"

namespace platform {
namespace {

// What a socket is, as long as it is open: sockets have no path, but each has
// an inode of the sockets' file system of its own, numbered afresh for each.
struct Identity {
    dev_t device;
    ino_t inode;
};

bool IdentityOf(int descriptor, Identity& identity) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return false;
    }
    identity = Identity{status.st_dev, status.st_ino};
    return true;
}

bool Same(const Identity& a, const Identity& b) {
    return a.device == b.device && a.inode == b.inode;
}

}  // namespace

SocketStopper::~SocketStopper() = default;

void SocketStopper::Track(std::uintptr_t socket) {
    std::lock_guard lock(mutex);
    // A library trying one address after another makes a socket for each; only
    // the newest one matters. Called on the exchange's own thread, before the
    // library can close the socket: what the number names now is the socket.
    Identity identity{};
    tracking = IdentityOf(static_cast<int>(socket), identity);
    tracked = socket;
    device = static_cast<std::uint64_t>(identity.device);
    inode = static_cast<std::uint64_t>(identity.inode);
    if (stopped) {
        shutdown(static_cast<int>(socket), SHUT_RDWR);
    }
}

void SocketStopper::Stop() {
    std::lock_guard lock(mutex);
    stopped = true;
    if (!tracking) {
        return;
    }
    // The library may have closed the tracked number meanwhile, and another
    // thread may have opened something else under it. A descriptor of our own
    // for whatever the number names now, held while it is compared, is either
    // the tracked socket (then shutting it down shuts that socket down, and
    // closing it leaves the library's open) or something else, left alone.
    // Shutting down, not closing, wakes every wait on the socket, also a
    // connection still being made.
    const Identity expected{static_cast<dev_t>(device), static_cast<ino_t>(inode)};
    const int own = fcntl(static_cast<int>(tracked), F_DUPFD_CLOEXEC, 0);
    Identity now{};
    if (own >= 0) {
        if (IdentityOf(own, now) && Same(now, expected)) {
            shutdown(own, SHUT_RDWR);
        }
        close(own);
    } else if (IdentityOf(static_cast<int>(tracked), now) && Same(now, expected)) {
        // No descriptor to spare (the process has run out): compared on the
        // number itself, the one window left is a close and a reopen between
        // these two calls.
        shutdown(static_cast<int>(tracked), SHUT_RDWR);
    }
}

}  // namespace platform
