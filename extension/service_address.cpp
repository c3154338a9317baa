/*
 * Splits a base URL into scheme, host and port, writes an address back as text, and checks the
 * address that another program leaves in a file. The file check builds on the parser: it strips
 * one line end, refuses unprintable contents, parses the rest, and then tests for a written-out
 * port, the expected scheme and a loopback host, in that order. A URL that does not parse gives an
 * empty optional without a reason, while a refused file gives a failure that states one.
 */
#include "extension/service_address.h"

#include <algorithm>
#include <charconv>

#include "sdk/ascii_case.h"

namespace {

// Four decimal numbers of at most 255, without leading zeros (which some
// readers take for octal), the first 127.
bool IsLoopbackIpv4(std::string_view host) {
    for (int part = 0; part < 4; ++part) {
        // The last part takes all that is left, so a fifth number is caught: in "127.0.0.1.5" it
        // is "1.5", where from_chars stops at the dot, short of the end.
        const std::size_t end = part < 3 ? host.find('.') : host.size();
        if (end == std::string_view::npos) {
            return false;
        }
        const std::string_view digits = host.substr(0, end);
        int value = -1;
        const auto [last, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || digits.size() > 3 || error != std::errc() ||
            last != digits.data() + digits.size() || (digits.size() > 1 && digits[0] == '0') ||
            value > 255 || (part == 0 && value != 127)) {
            return false;
        }
        // After the last part end equals the size, and removing end + 1 characters would be
        // undefined; min stops at the end.
        host.remove_prefix(std::min(end + 1, host.size()));
    }
    return true;
}

bool IsLoopbackHost(std::string_view host) {
    return Edif::EqualsIgnoringCase(host, "localhost") || host == "::1" || IsLoopbackIpv4(host);
}

// Whether the URL, parsed as a service address already, writes its port out
// rather than leaving it to the scheme.
bool PortWrittenOut(std::string_view url) {
    // Relies on the URL having parsed, so that "://" and any closing bracket are there to be
    // found.
    std::string_view authority = url.substr(url.find("://") + 3);
    if (authority.starts_with('[')) {
        authority.remove_prefix(authority.find(']') + 1);
    }
    return authority.find(':') != std::string_view::npos;
}

}  // namespace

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
        // For "[::1]:8080" the bracket is at 4, so the host is "::1"; the step past the bracket
        // then leaves ":8080" for the port.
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
    // A colon and one to five characters must remain, which refuses a path, even a lone slash, and
    // keeps the number well within an int.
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
    // The parser stores an IPv6 host without brackets; a colon in the host shows that they have to
    // be put back.
    const bool bracketed = address.host.find(':') != std::string::npos;
    return std::string(address.secure ? "https://" : "http://") + (bracketed ? "[" : "") +
           address.host + (bracketed ? "]" : "") + ":" + std::to_string(address.port);
}

platform::Outcome<ServiceAddress> ParseAddressFile(std::string_view contents,
                                                   const ServiceAddress& builtFor) {
    if (contents.size() > kAddressFileBudget) {
        return platform::Fail("it holds more than " + std::to_string(kAddressFileBudget) +
                              " bytes");
    }
    // The longer ending is tested first: removing only the "\n" of "\r\n" would leave a "\r" that
    // fails the printable check.
    if (contents.ends_with("\r\n")) {
        contents.remove_suffix(2);
    } else if (contents.ends_with('\n')) {
        contents.remove_suffix(1);
    }
    const std::string scheme = builtFor.secure ? "https://" : "http://";
    const std::string form = "one address such as " + scheme + "127.0.0.1:8080";
    // Only printable ASCII: no blank, control or second line.
    const bool printable =
        std::all_of(contents.begin(), contents.end(), [](char c) { return c > 0x20 && c < 0x7F; });
    // The parser does not look at the host's characters, hence the check before it. Empty contents
    // count as printable but do not parse.
    const std::optional<ServiceAddress> address =
        printable ? ParseServiceAddress(contents) : std::nullopt;
    if (!address || !PortWrittenOut(contents)) {
        return platform::Fail("it does not hold " + form);
    }
    if (address->secure != builtFor.secure) {
        return platform::Fail("its address is not of the module's scheme, " + scheme);
    }
    if (!IsLoopbackHost(address->host)) {
        return platform::Fail("its host " + address->host +
                              " is not this machine's (127.x.y.z, [::1] or localhost)");
    }
    return *address;
}

std::string OtherSchemeWords(const ServiceAddress& tried) {
    ServiceAddress answered = tried;
    answered.secure = !tried.secure;
    return "the service at " + AddressUrl(answered) + " answered in " +
           (tried.secure ? "plain HTTP" : "TLS") + ": is the module built for " +
           (tried.secure ? "https://" : "http://") + "?";
}
