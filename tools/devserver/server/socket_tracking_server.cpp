/*
 * Runs the library's loop over one connection while a thread-local variable holds its socket, so
 * that a handler called from that loop can shut the connection down.
 */
#include "tools/devserver/server/socket_tracking_server.h"

namespace kestrove::devserver {

namespace {

// Each connection is served from start to end by one thread of the pool.
thread_local socket_t currentSocket = INVALID_SOCKET;

}  // namespace

void SocketTrackingServer::AbortConnection(const httplib::Request& request) {
    // This only shuts the socket down; closing it stays with the code that serves the connection.
    if (request.ssl != nullptr) {
        httplib::detail::shutdown_socket(SSL_get_fd(request.ssl));
    } else if (currentSocket != INVALID_SOCKET) {
        httplib::detail::shutdown_socket(currentSocket);
    }
}

bool SocketTrackingServer::process_and_close_socket(socket_t sock) {
    currentSocket = sock;
    const bool served = httplib::detail::process_server_socket(
        svr_sock_, sock, keep_alive_max_count_, keep_alive_timeout_sec_, read_timeout_sec_,
        read_timeout_usec_, write_timeout_sec_, write_timeout_usec_,
        [this](httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
            return process_request(stream, closeConnection, connectionClosed, nullptr);
        });
    // Pool threads go on to other connections, and a closed socket's number can be used again, so
    // the note is cleared before the socket is closed.
    currentSocket = INVALID_SOCKET;
    httplib::detail::shutdown_socket(sock);
    httplib::detail::close_socket(sock);
    return served;
}

}  // namespace kestrove::devserver
