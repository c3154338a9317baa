// Ends an exchange that the HTTP library runs on a socket it owns, from any
// thread: the transports' way to hold an exchange to its deadline.
#pragma once

#include <cstdint>
#include <mutex>

namespace platform {

// Track() is called by the
// exchange's own thread with each socket the library makes for it; Stop(), from
// any thread, shuts the tracked socket down so that the library's wait on it
// ends at once and the exchange fails, and shuts down at once any socket
// tracked after it. It acts on a descriptor of its own for the same socket
// (POSIX: dup; Windows: WSADuplicateSocket), which it closes when it goes, so
// it never touches a descriptor the library may already have closed and
// reused. Track() and Stop() may run at the same time.
class SocketStopper {
public:
    SocketStopper() = default;
    ~SocketStopper();
    SocketStopper(const SocketStopper&) = delete;
    SocketStopper& operator=(const SocketStopper&) = delete;

    void Track(std::uintptr_t socket);
    void Stop();

private:
    void Release();  // closes the own descriptor; mutex held

    std::mutex mutex;
    bool tracking = false;
    std::uintptr_t own = 0;  // the own descriptor, while tracking
    bool stopped = false;
};

}  // namespace platform
