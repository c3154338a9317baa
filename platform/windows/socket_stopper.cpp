// winsock2.h must come before windows.h, which would bring the old winsock.h
// (a block of its own, so that sorting keeps the order).
#include <winsock2.h>

#include <windows.h>

#include "platform/socket_stopper.h"

namespace platform {

namespace {

void CloseOwn(bool& tracking, std::uintptr_t own) {
    if (tracking) {
        closesocket(static_cast<SOCKET>(own));
        tracking = false;
    }
}

}  // namespace

SocketStopper::~SocketStopper() {
    std::lock_guard lock(mutex);
    CloseOwn(tracking, tracked);
}

void SocketStopper::Track(std::uintptr_t socket) {
    std::lock_guard lock(mutex);
    CloseOwn(tracking, tracked);
    // A second descriptor of the same socket, for this process: shutting it
    // down shuts the socket down, and closing it leaves the library's open.
    WSAPROTOCOL_INFOW info;
    SOCKET copy = INVALID_SOCKET;
    if (WSADuplicateSocketW(static_cast<SOCKET>(socket), GetCurrentProcessId(), &info) == 0) {
        copy = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0,
                          WSA_FLAG_OVERLAPPED);
    }
    if (copy == INVALID_SOCKET) {
        if (stopped) {
            shutdown(static_cast<SOCKET>(socket), SD_BOTH);
        }
        return;
    }
    tracked = static_cast<std::uintptr_t>(copy);
    tracking = true;
    if (stopped) {
        shutdown(copy, SD_BOTH);
    }
}

void SocketStopper::Stop() {
    std::lock_guard lock(mutex);
    stopped = true;
    if (tracking) {
        shutdown(static_cast<SOCKET>(tracked), SD_BOTH);
    }
}

}  // namespace platform
