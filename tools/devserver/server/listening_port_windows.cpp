#include <winsock2.h>
#include <ws2tcpip.h>

#include "tools/devserver/server/listening_port.h"

namespace kestrove::devserver {

void ExclusivePortOptions(socket_t sock) {
    // Winsock's SO_REUSEADDR lets another socket bind a port that is listened on,
    // even one of another program: exclusive use is the sound option there, and a
    // restart still takes the port at once.
    BOOL yes = TRUE;
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
}

bool PortIsInUse(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    bool inUse = false;
    for (addrinfo* address = found; address && !inUse; address = address->ai_next) {
        const SOCKET sock = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (sock == INVALID_SOCKET) {
            continue;
        }
        ExclusivePortOptions(sock);
        if (bind(sock, address->ai_addr, static_cast<int>(address->ai_addrlen)) != 0) {
            // A port held for exclusive use refuses with an access error rather than "in use".
            const int error = WSAGetLastError();
            inUse = error == WSAEADDRINUSE || error == WSAEACCES;
        }
        closesocket(sock);
    }
    freeaddrinfo(found);
    return inUse;
}

}  // namespace kestrove::devserver
