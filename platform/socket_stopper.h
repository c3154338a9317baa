// Ends an exchange that the HTTP library runs on a socket it owns, from any
// thread: the transports' way to hold an exchange to its deadline.
#pragma once

#include <cstdint>
#include <mutex>

namespace platform {

// Track() is called by the exchange's own thread with each socket the library
// makes for it; Stop(), from any thread, shuts the tracked socket down so that
// the library's wait on it ends at once and the exchange fails, and shuts down
// at once any socket tracked after it. Track() and Stop() may run at the same
// time. Stop() never touches a socket the library may already have closed and
// whose number may name another one by then. POSIX: the exchange holds one
// descriptor, the library's; Stop() takes one of its own for a moment and
// shuts the socket down through it only when it names the socket that was
// tracked. Windows: a duplicate of the socket (WSADuplicateSocket) is kept
// while tracking, and shut down by Stop().
class SocketStopper {
public:
    SocketStopper() = default;
    ~SocketStopper();
    SocketStopper(const SocketStopper&) = delete;
    SocketStopper& operator=(const SocketStopper&) = delete;

    void Track(std::uintptr_t socket);
    void Stop();

private:
    std::mutex mutex;  // guards the fields below
    bool stopped = false;
    bool tracking = false;
    // POSIX: the library's descriptor, with the device and inode of the socket
    // it named when it was tracked. Windows: the duplicate.
    std::uintptr_t tracked = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

}  // namespace platform
