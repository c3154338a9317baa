// The parts of a base URL: "http://" or "https://", a host name, an IPv4
// address or a bracketed IPv6 address, and an optional port; nothing after it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/outcome.h"

struct ServiceAddress {
    bool secure = false;  // https
    std::string host;     // without the brackets of an IPv6 address
    int port = 0;         // 80 or 443 unless the URL gives one
};

std::optional<ServiceAddress> ParseServiceAddress(std::string_view baseUrl);

// The address as a URL with every part given: "http://127.0.0.1:8080",
// "https://[::1]:443".
std::string AddressUrl(const ServiceAddress& address);

// The most a local service's address file may hold: a loopback address with
// its port takes 29 bytes at most ("https://127.255.255.255:65535").
inline constexpr std::size_t kAddressFileBudget = 64;

// What a local service's address file holds, for a module built for
// `builtFor`: one address, "http://HOST:PORT" with the module's own scheme, of
// this machine (an IPv4 address 127.x.y.z, [::1] or localhost) and a port from
// 1 to 65535 written out, and at most one line end after it. The file is
// another program's, so anything else is refused, saying why.
platform::Outcome<ServiceAddress> ParseAddressFile(std::string_view contents,
                                                   const ServiceAddress& builtFor);

// Why a server at `tried` that speaks the other scheme gave no answer, in the
// words of trace lines: "the service at http://HOST:PORT answered in plain
// HTTP: is the module built for https://?" for an https:// address, and the
// reverse for an http:// one.
std::string OtherSchemeWords(const ServiceAddress& tried);
