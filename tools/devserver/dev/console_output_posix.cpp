/*
 * Polls a descriptor for room, and repeats partial writes until the whole text is out.
 */
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "tools/devserver/dev/console_output.h"

namespace kestrove::devserver {

bool ConsoleTakesMore(int fd) {
    pollfd ready{fd, POLLOUT, 0};
    // The timeout of 0 makes poll return at once instead of waiting for room.
    return poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT) != 0;
}

bool WriteWhole(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t wrote = write(fd, text.data() + written, text.size() - written);
        // A signal came before any byte was written, so the same write is tried again.
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Empty, but unique_ptr needs the complete type where the destructor is defined.
struct Utf8Console::Streams {};

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

}  // namespace kestrove::devserver
