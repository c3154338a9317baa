/*
 * Gives the system's words when errno reports descriptors, buffers or memory exhausted, and
 * otherwise an empty text.
 */
#include <cerrno>

#include "platform/posix/system_message.h"
#include "platform/socket_shortage.h"

namespace platform {

std::string SocketShortage() {
    const int error = errno;
    if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
        return SystemMessage(error);
    }
    return {};
}

}  // namespace platform
