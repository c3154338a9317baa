// What the transports need from the system besides the HTTP library: a way to
// end another thread's exchange on a socket the library owns, quiet broken
// pipes, and the system's own HTTP client (Windows: WinHTTP), which carries
// the module's TLS on Windows, where no TLS library of ours is available.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Ends an exchange on a socket from any thread. Track() is called by the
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
    bool Stopped() const;

private:
    void Release();  // closes the own descriptor; mutex held

    mutable std::mutex mutex;
    bool tracking = false;
    std::uintptr_t own = 0;  // the own descriptor, while tracking
    bool stopped = false;
};

// While one lives, a write on a connection the other side has closed fails
// with an error on this thread instead of raising SIGPIPE, which would end the
// game's process (POSIX: SIGPIPE blocked for the thread and a pending one taken
// away before it is unblocked; Windows has no such signal). The TLS library
// writes with plain write(), unlike the HTTP library's own MSG_NOSIGNAL sends.
class QuietBrokenPipes {
public:
    QuietBrokenPipes();
    ~QuietBrokenPipes();
    QuietBrokenPipes(const QuietBrokenPipes&) = delete;
    QuietBrokenPipes& operator=(const QuietBrokenPipes&) = delete;

private:
    bool blocked = false;
};

// One GET through the system's HTTP client, with the HTTP library's behaviour:
// a connection of its own (no keep-alive, no proxy, no cookies, no
// authentication), redirects not followed, the target sent exactly as given
// (ASCII, no escaping of its own), and the certificate of an https server
// verified against the system's trusted roots and the host name.
struct SystemHttpRequest {
    bool secure = false;  // https
    std::string host;
    int port = 0;
    std::string target;  // path and query as they go on the request line
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds sendTimeout{0};
    std::chrono::milliseconds receiveTimeout{0};
    // The whole exchange ends as a failure once this has passed.
    std::chrono::steady_clock::time_point deadline;
};

struct SystemHttpReply {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct SystemHttpResult {
    std::optional<SystemHttpReply> reply;
    std::string error;     // in words; empty when a reply came
    bool overdue = false;  // the deadline passed first
};

// Windows: WinHTTP. Elsewhere there is no system client: every call fails,
// saying so. Never throws.
SystemHttpResult SystemHttpGet(const SystemHttpRequest& request);

}  // namespace platform
