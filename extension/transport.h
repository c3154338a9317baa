// The seam between the request pipeline and the HTTP client. SendRequest opens
// one transport per request and asks it for one GET; what comes back is the
// reply, or why there is none, in words. OpenTransport is the one place that
// chooses the implementation by the base URL: plain HTTP through cpp-httplib
// today, and another scheme (HTTPS) goes beside it there.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct HttpReply {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// One exchange: a reply when the server answered, else the failure.
struct TransportResult {
    std::optional<HttpReply> reply;
    std::string error;  // empty when a reply came
};

class Transport {
public:
    virtual ~Transport() = default;
    // A GET of `target` (path and query, exactly as it goes on the request
    // line), with no headers of ours. Blocks for the whole exchange; never throws.
    virtual TransportResult Get(const std::string& target) = 0;
};

// The transport for `baseUrl` ("http://" host [":" port]). One for a base URL
// it cannot use fails every GET, saying so.
std::unique_ptr<Transport> OpenTransport(const std::string& baseUrl);
