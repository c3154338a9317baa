// What the developer endpoints know about the server itself: what GET
// /_dev/info shows, and the names the service answers to.
#pragma once

#include <string>
#include <vector>

namespace kestrove::devserver {

struct ServerFacts {
    std::string version;
    std::string address;  // where it listens, "http://HOST:PORT" (https:// with TLS)
    std::string openUrl;  // the address to open on this machine, "http://127.0.0.1:PORT"
    std::string baseUrl;  // what clients sign with
    std::string store;    // the database file, or "memory"
    std::string seed;     // the seed file, or ""
    // Why the endpoints are open to other machines, which they should not be, or "".
    std::string warning;
    // The names (lowercase, an IPv6 address in brackets) that requests to the
    // developer endpoints may carry in their Host field.
    std::vector<std::string> hostNames;
};

}  // namespace kestrove::devserver
