/*
 * Sets the listening socket's address reuse and finds out whether a port is taken by binding a
 * short-lived socket to each address the host resolves to, until one is refused as in use.
 */
#include "tools/devserver/server/listening_port.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace kestrove::devserver {

void ExclusivePortOptions(socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

bool PortIsInUse(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        // A host that does not resolve says nothing about the port, so it counts as not in use.
        return false;
    }
    bool inUse = false;
    for (addrinfo* address = found; address && !inUse; address = address->ai_next) {
        const int sock = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (sock < 0) {
            continue;
        }
        ExclusivePortOptions(sock);
        // errno is read before close can change it.
        inUse = bind(sock, address->ai_addr, address->ai_addrlen) != 0 && errno == EADDRINUSE;
        close(sock);
    }
    freeaddrinfo(found);
    return inUse;
}

}  // namespace kestrove::devserver
