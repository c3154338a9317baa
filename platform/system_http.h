// The system's own HTTP client (Windows: WinHTTP), which carries the module's
// TLS on Windows, where no TLS library of ours is available.
#pragma once

#include <chrono>
#include <string>

#include "platform/http_reply.h"
#include "platform/outcome.h"

namespace platform {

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
    // What the failure says when an https server answers the handshake in
    // plain HTTP, as a port of plain HTTP does; the system's error follows in
    // parentheses. Unset, such a failure is told as any other.
    std::string plainAnswerWords;
};

// Ends an exchange of the system's client from any thread: the exchange fails
// (Cancelled) at once, also one that starts after the stop.
class SystemHttpStop {
public:
    SystemHttpStop();
    ~SystemHttpStop();
    SystemHttpStop(const SystemHttpStop&) = delete;
    SystemHttpStop& operator=(const SystemHttpStop&) = delete;

    void Stop();
    // The system's object that the exchange waits for (Windows: an event).
    void* Signal() const { return signal; }

private:
    void* signal = nullptr;
};

// Windows: WinHTTP. Elsewhere there is no system client: every call fails,
// saying so. Never throws.
Outcome<HttpReply> SystemHttpGet(const SystemHttpRequest& request, SystemHttpStop& stop);

}  // namespace platform
