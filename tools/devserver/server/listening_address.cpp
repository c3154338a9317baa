/*
 * Turns the host, port and scheme the server listens with into the addresses it shows, a warning
 * when others can reach it, and the host names it accepts. DescribeListening fills a
 * ListeningAddress, from which ExposureWarning draws its text. ServiceHostNames works from the
 * host and base URL alone.
 */
#include "tools/devserver/server/listening_address.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "tools/devserver/base/ascii_lowercase.h"
#include "tools/devserver/server/server_options.h"

namespace kestrove::devserver {

namespace {

// The addresses are compared as bytes, so other spellings count too: "0:0:0:0:0:0:0:0" is as much
// a wildcard as "::".
bool IsWildcard(const std::string& host) {
    in6_addr v6{};
    in_addr v4{};
    return host.empty() || host == "0.0.0.0" ||
           (inet_pton(AF_INET6, host.c_str(), &v6) == 1 &&
            std::all_of(std::begin(v6.s6_addr), std::end(v6.s6_addr),
                        [](unsigned char byte) { return byte == 0; })) ||
           (inet_pton(AF_INET, host.c_str(), &v4) == 1 && v4.s_addr == 0);
}

bool IsLoopback(const std::string& host) {
    in6_addr v6{};
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return reinterpret_cast<const unsigned char*>(&v4.s_addr)[0] == 127;
    }
    return AsciiLowercase(host) == "localhost" ||
           (inet_pton(AF_INET6, host.c_str(), &v6) == 1 &&
            std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0);
}

// An address as it is written in a URL and a Host field.
std::string UrlHost(const std::string& host) {
    return host.find(':') == std::string::npos ? AsciiLowercase(host)
                                               : "[" + AsciiLowercase(host) + "]";
}

// The host of "scheme://host[:port][/...]", as UrlHost writes it; "" when there is none.
std::string HostOfUrl(const std::string& url) {
    const std::size_t start = url.find("://");
    if (start == std::string::npos) {
        return "";
    }
    std::string authority = url.substr(start + 3, url.find('/', start + 3) - start - 3);
    if (authority.starts_with('[')) {
        // An IPv6 address has colons of its own, so it is cut after its bracket. With no closing
        // bracket npos + 1 is 0, and the host is "".
        return AsciiLowercase(authority.substr(0, authority.find(']') + 1));
    }
    return AsciiLowercase(authority.substr(0, authority.find(':')));
}

}  // namespace

ListeningAddress DescribeListening(const std::string& host, int port, bool tls) {
    ListeningAddress address;
    const std::string scheme = tls ? "https://" : "http://";
    address.url = scheme + UrlHost(host.empty() ? "0.0.0.0" : host) + ":" + std::to_string(port);
    address.openUrl = DefaultBaseUrl(host, port, tls);
    // A certificate names a host rather than an address (the development one names
    // localhost), so over TLS the page to open on this machine is localhost's.
    if (tls && (IsWildcard(host) || IsLoopback(host)) && host.find(':') == std::string::npos) {
        address.openUrl = "https://localhost:" + std::to_string(port);
    }
    // A single address of the network leaves `reach` empty just as a loopback one does, so this
    // flag is what tells them apart.
    address.loopbackOnly = IsLoopback(host);
    if (IsWildcard(host)) {
        address.reach = host.find(':') == std::string::npos ? "every address of this machine (IPv4)"
                                                            : "every address of this machine";
    }
    return address;
}

std::string ExposureWarning(const ListeningAddress& address) {
    if (address.loopbackOnly) {
        return "";
    }
    return "the dashboard and the developer endpoints (/_dev/) have no authentication, and " +
           address.url +
           " can be reached from other machines: anyone on the network can read every private "
           "key and token of the store and change it. Listen on 127.0.0.1 (the default) unless "
           "other machines must reach the service.";
}

std::vector<std::string> ServiceHostNames(const std::string& host, const std::string& baseUrl) {
    std::vector<std::string> names = {"localhost", "127.0.0.1", "[::1]"};
    for (const std::string& name : {IsWildcard(host) ? "" : UrlHost(host), HostOfUrl(baseUrl)}) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace kestrove::devserver
