/*
 * Carries out the socket helpers with POSIX calls; the wake signal is a pipe, where a byte written
 * to one end keeps the other readable until it is drained.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tools/devserver/server/connection_sockets.h"

namespace kestrove::devserver {

int PollSockets(pollfd* sockets, std::size_t count, int timeoutMs) {
    return poll(sockets, static_cast<nfds_t>(count), timeoutMs);
}

bool LastSocketCallWouldBlock() {
    // An interrupted call (EINTR) counts as well, since it can simply be tried again.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

void ShutdownSending(socket_t sock) {
    shutdown(sock, SHUT_WR);
}

WakeSignal::WakeSignal() {
    int ends[2];
    // Non-blocking, so that Drain() stops at an empty pipe and Wake() cannot stall on a full one.
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe to wake the connection reception");
    }
    receiving_ = ends[0];
    sending_ = ends[1];
}

WakeSignal::~WakeSignal() {
    close(receiving_);
    close(sending_);
}

void WakeSignal::Wake() {
    // A full pipe already wakes the reader, so a failed write loses nothing.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(sending_, &byte, 1);
}

void WakeSignal::Drain() {
    char bytes[256];
    while (read(receiving_, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace kestrove::devserver
