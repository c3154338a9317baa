#include "extension/transport.h"

#include "extension/http_transport.h"
#include "extension/system_transport.h"

std::unique_ptr<Transport> OpenTransport(const std::string& baseUrl,
                                         std::chrono::milliseconds deadline) {
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
    // The HTTP library speaks no TLS here (the Windows build has no OpenSSL).
    if (baseUrl.starts_with("https://")) {
        return OpenSystemTransport(baseUrl, deadline);
    }
#endif
    return OpenHttpTransport(baseUrl, deadline);
}

std::string DeadlineWords(std::chrono::milliseconds deadline) {
    const auto milliseconds = deadline.count();
    const std::string span = milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s"
                                                      : std::to_string(milliseconds) + " ms";
    return "no answer within " + span + ", the longest an exchange may take";
}
