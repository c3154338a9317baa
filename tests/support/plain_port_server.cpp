#include "tests/support/plain_port_server.h"

#include <stdexcept>
#include <string>

// The HTTP library's header brings each system's sockets.
#include <httplib.h>

namespace test_support {
namespace {

const std::string kExplanation =
    "this port speaks plain HTTP, and the client tried TLS: use http://\r\n";
const std::string kReply =
    "HTTP/1.1 400 Bad Request\r\nConnection: close\r\n"
    "Content-Type: text/plain\r\nContent-Length: " +
    std::to_string(kExplanation.size()) + "\r\n\r\n" + kExplanation;

void CloseConnection(socket_t socket) {
#ifdef _WIN32
    closesocket(socket);
#else
    close(socket);
#endif
}

// Whether `socket` has something to read within `milliseconds`.
bool WaitReadable(socket_t socket, int milliseconds) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval wait{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return select(static_cast<int>(socket + 1), &readable, nullptr, nullptr, &wait) > 0;
}

}  // namespace

PlainPortServer::PlainPortServer() {
    const socket_t listening = socket(AF_INET, SOCK_STREAM, 0);
    listener = static_cast<std::uintptr_t>(listening);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (listening == INVALID_SOCKET || bind(listening, generic, length) != 0 ||
        listen(listening, 8) != 0 || getsockname(listening, generic, &length) != 0) {
        if (listening != INVALID_SOCKET) {
            CloseConnection(listening);
        }
        throw std::runtime_error("plain port server: cannot listen on loopback");
    }
    port = ntohs(address.sin_port);
    thread = std::thread([this] { Serve(); });
}

PlainPortServer::~PlainPortServer() {
    stopping = true;
    thread.join();
    CloseConnection(static_cast<socket_t>(listener));
}

void PlainPortServer::Serve() {
    const auto listening = static_cast<socket_t>(listener);
    while (!stopping) {
        // Short waits, so that the destructor need not wake it.
        if (!WaitReadable(listening, 50)) {
            continue;
        }
        const socket_t connection = accept(listening, nullptr, nullptr);
        if (connection == INVALID_SOCKET) {
            continue;
        }
        char piece[4096];
        if (WaitReadable(connection, 30000) && recv(connection, piece, 1, 0) == 1 &&
            piece[0] == 0x16) {
            send(connection, kReply.data(), static_cast<int>(kReply.size()), 0);
            ++answered;
            // The rest of the handshake is read, and the client closes first: a connection
            // closed with bytes unread is reset, and the reset could reach the client
            // before the reply does.
#ifdef _WIN32
            shutdown(connection, SD_SEND);
#else
            shutdown(connection, SHUT_WR);
#endif
            while (WaitReadable(connection, 10000) &&
                   recv(connection, piece, sizeof piece, 0) > 0) {
            }
        }
        CloseConnection(connection);
    }
}

}  // namespace test_support
