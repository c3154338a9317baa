/*
 * Picks the client that carries an exchange and words the failure of one stopped early. Deadline
 * and group pass unchanged to whichever client is opened, and both failure texts are built here.
 */
#include "extension/transport.h"

#include "extension/http_transport.h"
#include "extension/system_transport.h"

std::unique_ptr<Transport> OpenTransport(const std::string& baseUrl,
                                         std::chrono::milliseconds deadline, ExchangeGroup* group) {
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
    // The HTTP library speaks no TLS here (the Windows build has no OpenSSL).
    if (baseUrl.starts_with("https://")) {
        return OpenSystemTransport(baseUrl, deadline, group);
    }
#endif
    return OpenHttpTransport(baseUrl, deadline, group);
}

// Whole seconds print as seconds, all else as milliseconds: 360000 gives "360 s", 1500 gives "1500
// ms".
std::string DeadlineWords(std::chrono::milliseconds deadline) {
    const auto milliseconds = deadline.count();
    const std::string span = milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s"
                                                      : std::to_string(milliseconds) + " ms";
    return "no answer within " + span + ", the longest an exchange may take";
}

platform::Failure StoppedExchange(platform::Failure::Code stoppedBy,
                                  std::chrono::milliseconds deadline) {
    // Any other code gets the general text; the code itself is passed on either way.
    if (stoppedBy == platform::Failure::Code::DeadlineExceeded) {
        return platform::Fail(DeadlineWords(deadline), stoppedBy);
    }
    return platform::Fail("the exchange was stopped before it ended", stoppedBy);
}
