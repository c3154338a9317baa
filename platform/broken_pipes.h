// Writes on a connection that the other side has closed.
#pragma once

namespace platform {

// While one lives, a write on a connection the other side has closed fails
// with an error on this thread instead of raising SIGPIPE, which would end the
// game's process (POSIX: SIGPIPE blocked for the thread and a pending one taken
// away before it is unblocked; Windows has no such signal). The TLS library
// writes with plain write(), unlike the HTTP library's own MSG_NOSIGNAL sends.
class QuietBrokenPipes {
public:
    QuietBrokenPipes();
    ~QuietBrokenPipes();
    QuietBrokenPipes(const QuietBrokenPipes&) = delete;
    QuietBrokenPipes& operator=(const QuietBrokenPipes&) = delete;

private:
    bool blocked = false;
};

}  // namespace platform
