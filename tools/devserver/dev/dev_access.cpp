/*
 * Decides whether a request may reach the developer endpoints, from its headers alone. One check
 * compares Host with the service's own names and Origin with Host; the other requires a JSON
 * content type for any method but GET and HEAD. Both return true to let the request go on; on
 * false the response already holds the error, so the caller must stop there. Refusals go through
 * one helper that also notes them on the console when there is one.
 */
#include "tools/devserver/dev/dev_access.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <string_view>

#include "tools/devserver/base/ascii_lowercase.h"
#include "tools/devserver/dev/dev_reply.h"

namespace kestrove::devserver {

namespace {

// The dashboard's page loads its own script and style sheet and reads the
// JSON endpoints, nothing else; its icon is an empty data: address.
constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

struct Authority {
    std::string name;  // lowercase; an IPv6 address in brackets
    std::string port;  // "" when none was given
};

// "name", "name:port", "[v6]" or "[v6]:port"; nothing for anything else.
std::optional<Authority> ParseAuthority(std::string_view text) {
    // Without a colon this is npos, so the whole text becomes the name and the port stays empty.
    // "LocalHost:8080" gives 9, hence "localhost" and "8080".
    std::size_t nameEnd = text.rfind(':');
    // An IPv6 address has colons of its own, so its name ends at the bracket: "[::1]:80" gives the
    // name "[::1]" and the port "80".
    if (text.starts_with('[')) {
        nameEnd = text.find(']');
        if (nameEnd == std::string_view::npos) {
            return std::nullopt;
        }
        ++nameEnd;
    }
    Authority authority{AsciiLowercase(text.substr(0, nameEnd)), ""};
    if (nameEnd < text.size()) {
        const std::string_view port = text.substr(nameEnd + 1);
        // Whatever follows the name must be a colon and one to five digits; this also refuses text
        // straight after a bracket, as in "[::1]x".
        if (text[nameEnd] != ':' || port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(),
                         [](unsigned char c) { return std::isdigit(c); })) {
            return std::nullopt;
        }
        authority.port = port;
    }
    if (authority.name.empty()) {
        return std::nullopt;
    }
    return authority;
}

std::string SchemeOf(const ServerFacts& facts) {
    return facts.address.starts_with("https://") ? "https" : "http";
}

// Fills in the scheme's default port, so that "localhost" and "localhost:80" compare equal under
// http.
std::string PortOr(const Authority& authority, const std::string& scheme) {
    if (!authority.port.empty()) {
        return authority.port;
    }
    return scheme == "https" ? "443" : "80";
}

std::string Names(const ServerFacts& facts) {
    std::string names;
    for (const std::string& name : facts.hostNames) {
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

}  // namespace

bool DevAccess::AdmitsSender(const httplib::Request& request, httplib::Response& response) const {
    // A request without a Host field comes from no browser.
    if (request.has_header("Host")) {
        const std::string host = request.get_header_value("Host");
        const std::optional<Authority> named = ParseAuthority(host);
        // Names match exactly and without their port; ParseAuthority has already lowercased the
        // one from the request, so hostNames must hold lowercase names, with IPv6 ones in
        // brackets.
        if (!named || std::find(facts_.hostNames.begin(), facts_.hostNames.end(), named->name) ==
                          facts_.hostNames.end()) {
            Refuse(request, response, 403,
                   "the Host " + host + " is not a name of this service (" + Names(facts_) +
                       "); open the dashboard at " + facts_.openUrl + "/_dev/");
            return false;
        }
    }
    // Browsers leave Origin out of many plain same-origin reads and navigations, so its absence is
    // no reason to refuse.
    if (!request.has_header("Origin")) {
        return true;
    }
    const std::string origin = request.get_header_value("Origin");
    const std::string scheme = SchemeOf(facts_);
    const std::string prefix = scheme + "://";
    // The scheme has to be the service's own. An origin of "null", which browsers send for
    // sandboxed pages, lacks the prefix and ends up refused.
    const std::optional<Authority> from = AsciiLowercase(origin).starts_with(prefix)
                                              ? ParseAuthority(origin.substr(prefix.size()))
                                              : std::nullopt;
    // With no Host field the text is empty and parses to nothing, so a request that has an Origin
    // but no Host is refused.
    const std::optional<Authority> to = ParseAuthority(request.get_header_value("Host"));
    if (!from || !to || from->name != to->name || PortOr(*from, scheme) != PortOr(*to, scheme)) {
        Refuse(request, response, 403,
               "the request comes from a page of " + origin +
                   ", not of this service; only the service's own pages may use its developer "
                   "endpoints");
        return false;
    }
    return true;
}

bool DevAccess::AdmitsChange(const httplib::Request& request, httplib::Response& response) const {
    if (request.method == "GET" || request.method == "HEAD") {
        return true;
    }
    const std::string type = request.get_header_value("Content-Type");
    // Parameters are cut off and the blanks before them trimmed: "application/json ;
    // charset=utf-8" is read as "application/json". The view points into type, which has to
    // outlive it.
    std::string_view mediaType = std::string_view(type).substr(0, type.find(';'));
    while (!mediaType.empty() && mediaType.back() == ' ') {
        mediaType.remove_suffix(1);
    }
    // A page of another origin cannot send this type without a CORS preflight, unlike form or
    // plain text bodies, which is why even a change without a body must declare it.
    if (AsciiLowercase(mediaType) == "application/json") {
        return true;
    }
    Refuse(request, response, 415,
           (type.empty() ? std::string("the request says no Content-Type")
                         : "the request's Content-Type is " + type) +
               "; a change is sent as JSON, with Content-Type: application/json (also with "
               "no body)");
    return false;
}

void DevAccess::Refuse(const httplib::Request& request, httplib::Response& response, int status,
                       const std::string& problem) const {
    ReplyError(response, request, problem, status);
    if (console_) {
        // Note takes milliseconds of the Unix epoch, from the system clock rather than the
        // adjustable service clock.
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        console_->Note(now, "refused " + request.method + " " + request.path + " (HTTP " +
                                std::to_string(status) + "): " + problem);
    }
}

// Both the policy's frame-ancestors and X-Frame-Options forbid framing, the latter for browsers
// that don't know the former; nosniff holds browsers to the declared content type.
void AddDevAnswerHeaders(httplib::Response& response) {
    response.set_header("Content-Security-Policy", kContentSecurityPolicy);
    response.set_header("X-Frame-Options", "DENY");
    response.set_header("X-Content-Type-Options", "nosniff");
}

}  // namespace kestrove::devserver
