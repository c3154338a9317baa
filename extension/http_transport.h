// cpp-httplib: plain HTTP, and HTTPS where the library has its TLS (OpenSSL).
// At the library's defaults but for the path encoding, which is off: what is
// sent is what was signed.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "extension/transport.h"

std::unique_ptr<Transport> OpenHttpTransport(const std::string& baseUrl,
                                             std::chrono::milliseconds deadline,
                                             ExchangeGroup* group = nullptr);
