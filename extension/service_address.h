// The parts of a base URL: "http://" or "https://", a host name, an IPv4
// address or a bracketed IPv6 address, and an optional port; nothing after it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ServiceAddress {
    bool secure = false;  // https
    std::string host;     // without the brackets of an IPv6 address
    int port = 0;         // 80 or 443 unless the URL gives one
};

std::optional<ServiceAddress> ParseServiceAddress(std::string_view baseUrl);

// The address as a URL with every part given: "http://127.0.0.1:8080",
// "https://[::1]:443".
std::string AddressUrl(const ServiceAddress& address);
