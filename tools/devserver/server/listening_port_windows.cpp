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

bool BindIsRefusedAsInUse(const addrinfo& address) {
    const SOCKET sock = socket(address.ai_family, address.ai_socktype, address.ai_protocol);
    if (sock == INVALID_SOCKET) {
        return false;
    }
    ExclusivePortOptions(sock);
    bool inUse = false;
    if (bind(sock, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
        // A port held for exclusive use refuses with an access error rather than "in use".
        const int error = WSAGetLastError();
        inUse = error == WSAEADDRINUSE || error == WSAEACCES;
    }
    closesocket(sock);
    return inUse;
}

}  // namespace kestrove::devserver
