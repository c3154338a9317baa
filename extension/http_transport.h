// Plain HTTP through cpp-httplib, at the library's defaults but for the path
// encoding, which is off: what is sent is what was signed.
#pragma once

#include <memory>
#include <string>

#include "extension/transport.h"

std::unique_ptr<Transport> OpenHttpTransport(const std::string& baseUrl);
