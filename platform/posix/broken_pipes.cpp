#include <signal.h>
#include <time.h>

#include "platform/broken_pipes.h"

namespace platform {

QuietBrokenPipes::QuietBrokenPipes() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t before;
    // Only when it was not blocked already, so that the destructor does not
    // take away a SIGPIPE that the thread's owner is waiting for.
    if (pthread_sigmask(SIG_BLOCK, &pipe, &before) == 0) {
        blocked = sigismember(&before, SIGPIPE) == 0;
    }
}

QuietBrokenPipes::~QuietBrokenPipes() {
    if (!blocked) {
        return;
    }
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // A failed write raises SIGPIPE for the writing thread; take it away while
    // it is still blocked, so that unblocking delivers nothing.
    const timespec now{0, 0};
    while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

}  // namespace platform
