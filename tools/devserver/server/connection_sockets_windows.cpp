/*
 * Carries out the socket helpers with Winsock calls; the wake signal is one UDP socket, readable
 * while a datagram it sent itself waits.
 */
#include <stdexcept>

#include "tools/devserver/server/connection_sockets.h"

namespace kestrove::devserver {

namespace {

// WSAPoll waits on sockets only, so the signal is a UDP socket on the loopback
// that sends datagrams to itself.
socket_t LoopbackDatagramSocket() {
    const socket_t sock = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (sock == INVALID_SOCKET) {
        throw std::runtime_error("cannot make a socket to wake the connection reception");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // The port is still 0, so bind() picks a free one and getsockname() reads it back; connecting
    // there makes the socket its own peer, which lets send() go without an address.
    if (bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        closesocket(sock);
        throw std::runtime_error("cannot make a socket to wake the connection reception");
    }
    // In blocking mode, the recv() loop of Drain() would hang once the last datagram is taken.
    u_long nonBlocking = 1;
    ioctlsocket(sock, FIONBIO, &nonBlocking);
    return sock;
}

}  // namespace

int PollSockets(pollfd* sockets, std::size_t count, int timeoutMs) {
    return WSAPoll(sockets, static_cast<ULONG>(count), timeoutMs);
}

bool LastSocketCallWouldBlock() {
    const int error = WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAEINTR;
}

void ShutdownSending(socket_t sock) {
    shutdown(sock, SD_SEND);
}

// receiving_ is declared before sending_, so it is already set when copied.
WakeSignal::WakeSignal() : receiving_(LoopbackDatagramSocket()), sending_(receiving_) {}

WakeSignal::~WakeSignal() {
    // sending_ is the same socket, so one close ends both.
    closesocket(receiving_);
}

void WakeSignal::Wake() {
    const char byte = 1;
    send(sending_, &byte, 1, 0);
}

void WakeSignal::Drain() {
    char bytes[256];
    while (recv(receiving_, bytes, sizeof bytes, 0) > 0) {
    }
}

}  // namespace kestrove::devserver
