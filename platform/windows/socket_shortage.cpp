// winsock2.h must come before windows.h, which would bring the old winsock.h
// (a block of its own, so that sorting keeps the order).
#include <winsock2.h>

#include <windows.h>

#include "platform/socket_shortage.h"
#include "platform/windows/system_message.h"

namespace platform {

std::string SocketShortage() {
    const int error = WSAGetLastError();
    if (error == WSAEMFILE || error == WSAENOBUFS) {
        return SystemMessage(static_cast<DWORD>(error));
    }
    return {};
}

}  // namespace platform
