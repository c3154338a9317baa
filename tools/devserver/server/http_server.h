// The library's server the service answers through: plain HTTP, or TLS with
// a certificate of the developer's.
#pragma once

#include <httplib.h>

#include <memory>
#include <optional>
#include <string>

namespace kestrove::devserver {

// The certificate (PEM, with its chain) and private key of a server that speaks TLS.
struct TlsFiles {
    std::string certificate;
    std::string key;
};

// A SocketTrackingServer, or with `tls` an SSLServer; std::runtime_error
// when the files cannot be used.
std::unique_ptr<httplib::Server> MakeHttpServer(const std::optional<TlsFiles>& tls);

}  // namespace kestrove::devserver
