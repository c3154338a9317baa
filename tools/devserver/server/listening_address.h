// What the server says about where it listens: the address itself (which may
// be every address of the machine), the one to open on this machine, whether
// other machines can reach it, and the names it answers to.
#pragma once

#include <string>
#include <vector>

namespace kestrove::devserver {

struct ListeningAddress {
    std::string url;      // the address listened on, "http://0.0.0.0:8080"
    std::string openUrl;  // where a browser on this machine reaches it, "http://127.0.0.1:8080"
    std::string reach;    // "every address of this machine", or "" for one address
    bool loopbackOnly = true;  // whether only this machine can reach it
};

ListeningAddress DescribeListening(const std::string& host, int port, bool tls);

// For a server that other machines can reach, why that is dangerous; else "".
std::string ExposureWarning(const ListeningAddress& address);

// The names a request may carry in its Host field (lowercase, an IPv6
// address in brackets): the loopback names, the address listened on (unless
// it is every address) and the host of the base URL that clients sign with.
std::vector<std::string> ServiceHostNames(const std::string& host, const std::string& baseUrl);

}  // namespace kestrove::devserver
