#include "extension/service_address.h"

#include <charconv>

std::optional<ServiceAddress> ParseServiceAddress(std::string_view baseUrl) {
    ServiceAddress address;
    std::string_view rest = baseUrl;
    if (rest.starts_with("http://")) {
        rest.remove_prefix(7);
    } else if (rest.starts_with("https://")) {
        address.secure = true;
        rest.remove_prefix(8);
    } else {
        return std::nullopt;
    }
    std::size_t hostEnd = 0;
    if (rest.starts_with('[')) {
        hostEnd = rest.find(']');
        if (hostEnd == std::string_view::npos || hostEnd == 1) {
            return std::nullopt;
        }
        address.host = rest.substr(1, hostEnd - 1);
        ++hostEnd;
    } else {
        hostEnd = rest.find_first_of(":/?#");
        address.host = rest.substr(0, hostEnd);
        hostEnd = hostEnd == std::string_view::npos ? rest.size() : hostEnd;
    }
    if (address.host.empty()) {
        return std::nullopt;
    }
    rest.remove_prefix(hostEnd);
    address.port = address.secure ? 443 : 80;
    if (rest.empty()) {
        return address;
    }
    if (!rest.starts_with(':') || rest.size() < 2 || rest.size() > 6) {
        return std::nullopt;
    }
    const char* first = rest.data() + 1;
    const char* last = rest.data() + rest.size();
    const auto [end, error] = std::from_chars(first, last, address.port);
    if (error != std::errc() || end != last || address.port < 1 || address.port > 65535) {
        return std::nullopt;
    }
    return address;
}

std::string AddressUrl(const ServiceAddress& address) {
    const bool bracketed = address.host.find(':') != std::string::npos;
    return std::string(address.secure ? "https://" : "http://") + (bracketed ? "[" : "") +
           address.host + (bracketed ? "]" : "") + ":" + std::to_string(address.port);
}
