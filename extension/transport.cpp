#include "extension/transport.h"

#include "extension/http_transport.h"

std::unique_ptr<Transport> OpenTransport(const std::string& baseUrl) {
    // The only scheme the module speaks; the client refuses any other itself.
    return OpenHttpTransport(baseUrl);
}
