// cpp-httplib's server, extended so that a handler can end its own connection
// without sending anything: the library gives handlers no way to reach the
// socket, so the connection's socket is remembered for the thread serving it.
#pragma once

#include <httplib.h>

namespace kestrove::devserver {

class SocketTrackingServer : public httplib::Server {
public:
    // Shuts the calling handler's connection down at once: the client reads
    // the end of the stream and no answer. Only valid inside a handler.
    static void AbortCurrentConnection();

private:
    // The library's own loop over one connection, with the socket noted first.
    bool process_and_close_socket(socket_t sock) override;
};

}  // namespace kestrove::devserver
