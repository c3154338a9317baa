#include "tools/devserver/server/listening_port.h"

namespace kestrove::devserver {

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
    for (const addrinfo* address = found; address && !inUse; address = address->ai_next) {
        inUse = BindIsRefusedAsInUse(*address);
    }
    freeaddrinfo(found);
    return inUse;
}

}  // namespace kestrove::devserver
