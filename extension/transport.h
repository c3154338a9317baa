// The seam between the request pipeline and the HTTP clients. SendRequest
// opens one transport per request and asks it for one GET; what comes back is
// the reply, or why there is none, in words (a failure of code DeadlineExceeded
// when the exchange ran out of time). OpenTransport is the one place
// that chooses the client by the base URL's scheme: cpp-httplib for http://,
// and for https:// where the library has its TLS (OpenSSL, native builds);
// on Windows, where it has none, https:// goes through the system's client.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "extension/exchange_watch.h"
#include "platform/http_reply.h"
#include "platform/outcome.h"

using HttpReply = platform::HttpReply;

// What every client does, whichever it is: the HTTP library's defaults.
inline constexpr std::chrono::seconds kConnectTimeout{300};
inline constexpr std::chrono::seconds kReadWriteTimeout{5};
// The longest one exchange may take in all, from its start. A server that
// never accepts the connection, or accepts it and then stays silent, is
// already given up by the time-outs above after at most 300 + 5 + 5 seconds
// (connect, send, first read); the deadline lies beyond that, so that it never
// ends an exchange earlier than they would, nor one whose request could not
// yet be sent, and leaves a minute for an answer that started late.
inline constexpr std::chrono::seconds kExchangeDeadline{360};

class Transport {
public:
    virtual ~Transport() = default;
    // A GET of `target` (path and query, exactly as it goes on the request
    // line), with no headers of ours. Blocks for the whole exchange, at most
    // until its deadline (and the step in progress then); never throws.
    virtual platform::Outcome<HttpReply> Get(const std::string& target) = 0;
};

// The transport for `baseUrl` ("http://" or "https://" host [":" port]). One
// for a base URL it cannot use fails every GET, saying so. The module's
// exchanges keep kExchangeDeadline; a test may give a shorter one. An exchange
// of a `group` ends, as a failure of code Cancelled, when the group is stopped.
std::unique_ptr<Transport> OpenTransport(
    const std::string& baseUrl,
    std::chrono::milliseconds deadline = std::chrono::milliseconds(kExchangeDeadline),
    ExchangeGroup* group = nullptr);

// The failure of an exchange that ran past `deadline`, in words.
std::string DeadlineWords(std::chrono::milliseconds deadline);

// How an exchange that its watch stopped failed (`stoppedBy` as Finish() says
// it), in the words every transport uses.
platform::Failure StoppedExchange(platform::Failure::Code stoppedBy,
                                  std::chrono::milliseconds deadline);
