// The system's own HTTP client (WinHTTP on Windows), which carries https://
// where the HTTP library has no TLS. It keeps the library's behaviour: one
// request per connection, redirects not followed, the same time-outs, the
// target sent as it is, the certificate verified with the host name.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "extension/transport.h"

std::unique_ptr<Transport> OpenSystemTransport(const std::string& baseUrl,
                                               std::chrono::milliseconds deadline,
                                               ExchangeGroup* group = nullptr);
