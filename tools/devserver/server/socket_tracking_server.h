// cpp-httplib's server, extended so that a handler can end its own connection
// without sending anything: the library gives handlers no way to reach the
// socket of a plain connection, so it is remembered for the thread serving it.
// (A TLS connection's request carries its own, through its TLS session.)
#pragma once

#include <httplib.h>

namespace kestrove::devserver {

class SocketTrackingServer : public httplib::Server {
public:
    // Shuts the connection of `request` down at once: the client reads the
    // end of the stream and no answer. Only valid inside the request's handler,
    // for a request of this server or of an httplib::SSLServer.
    static void AbortConnection(const httplib::Request& request);

private:
    // The library's own loop over one connection, with the socket noted first.
    bool process_and_close_socket(socket_t sock) override;
};

}  // namespace kestrove::devserver
