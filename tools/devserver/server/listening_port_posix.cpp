/*
 * Sets address reuse on a socket and tries one resolved address with a socket of its own, closed
 * again at once.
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

bool BindIsRefusedAsInUse(const addrinfo& address) {
    const int sock = socket(address.ai_family, address.ai_socktype, address.ai_protocol);
    if (sock < 0) {
        return false;
    }
    ExclusivePortOptions(sock);
    // Other failures, such as an address not of this machine, give false.
    const bool inUse = bind(sock, address.ai_addr, address.ai_addrlen) != 0 && errno == EADDRINUSE;
    close(sock);
    return inUse;
}

}  // namespace kestrove::devserver
