#include "tools/devserver/server/http_server.h"

#include <ctime>
#include <stdexcept>

#include "tools/devserver/server/socket_tracking_server.h"

namespace kestrove::devserver {

namespace {

// How long a TLS connection may stay quiet before its request. A client may
// check the certificate between the handshake and its request, and the first
// check of a Windows process takes seconds where its code is emulated (4.4 s
// measured with Wine on qemu), close to the library's 5 s.
constexpr time_t kTlsQuietSeconds = 30;

}  // namespace

std::unique_ptr<httplib::Server> MakeHttpServer(const std::optional<TlsFiles>& tls) {
    if (!tls) {
        return std::make_unique<SocketTrackingServer>();
    }
    auto server = std::make_unique<httplib::SSLServer>(tls->certificate.c_str(), tls->key.c_str());
    if (!server->is_valid()) {
        throw std::runtime_error("the certificate " + tls->certificate + " and the key " +
                                 tls->key + " cannot be used together for TLS");
    }
    server->set_keep_alive_timeout(kTlsQuietSeconds);
    return server;
}

}  // namespace kestrove::devserver
