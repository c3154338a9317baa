/*
 * Sets up a loopback listener whose queue is taken up by a connection that is never accepted. The
 * constructor makes both sockets and connects one to the other; they stay open until the
 * destructor closes them.
 */
#include "tests/support/listener_without_room.h"

#include <stdexcept>

// The HTTP library's header brings each system's sockets.
#include <httplib.h>

namespace test_support {
namespace {

socket_t Socket(std::uintptr_t handle) {
    return static_cast<socket_t>(handle);
}

// Skips an invalid socket, so the constructor can pass both even when only one was made.
void Close(socket_t socket) {
    if (socket != INVALID_SOCKET) {
#ifdef _WIN32
        closesocket(socket);
#else
        close(socket);
#endif
    }
}

}  // namespace

ListenerWithoutRoom::ListenerWithoutRoom() {
    const socket_t listening = socket(AF_INET, SOCK_STREAM, 0);
    const socket_t waiting = socket(AF_INET, SOCK_STREAM, 0);
    listener = static_cast<std::uintptr_t>(listening);
    filler = static_cast<std::uintptr_t>(waiting);
    // The port stays 0, so bind lets the system pick a free one. getsockname then writes it into
    // `address`, which connect and `port` rely on, so the order of the calls below matters.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    // The one connection that the queue holds is the filler's, never accepted.
    if (listening == INVALID_SOCKET || waiting == INVALID_SOCKET ||
        bind(listening, generic, length) != 0 || listen(listening, 0) != 0 ||
        getsockname(listening, generic, &length) != 0 || connect(waiting, generic, length) != 0) {
        Close(listening);
        Close(waiting);
        throw std::runtime_error("listener without room: cannot listen on loopback");
    }
    port = ntohs(address.sin_port);
}

ListenerWithoutRoom::~ListenerWithoutRoom() {
    Close(Socket(filler));
    Close(Socket(listener));
}

WideString ListenerWithoutRoom::WideBaseUrl() const {
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    // The address is plain ASCII, so widening it character by character is enough.
    return WideString(url.begin(), url.end());
}

}  // namespace test_support
