/*
 * Opens sockets until the count is reached or the system refuses, and closes them on destruction.
 */
#include "tests/support/held_sockets.h"

// The HTTP library's header brings each system's sockets.
#include <httplib.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace test_support {

HeldSockets::HeldSockets(std::size_t count) {
#ifndef _WIN32
    rlimit limit{};
    // A process may raise its soft limit up to the hard one without privileges. The raised limit
    // outlasts this object, as it belongs to the whole process.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif
    for (std::size_t i = 0; i < count; ++i) {
        const socket_t held = socket(AF_INET, SOCK_STREAM, 0);
        if (held == INVALID_SOCKET)
            break;
        sockets.push_back(static_cast<std::uintptr_t>(held));
    }
}

HeldSockets::~HeldSockets() {
    for (const std::uintptr_t held : sockets) {
#ifdef _WIN32
        closesocket(static_cast<socket_t>(held));
#else
        close(static_cast<socket_t>(held));
#endif
    }
}

}  // namespace test_support
