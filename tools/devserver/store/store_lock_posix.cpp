#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "tools/devserver/store/store_lock.h"

namespace kestrove::devserver {

// flock's lock belongs to this open file alone, so SQLite's own locks (fcntl
// locks on the store itself) neither meet it nor release it.
struct StoreLock::Held {
    int fd = -1;
};

StoreLock::StoreLock(const std::string& storePath)
    : path_(storePath + ".lock"), held_(std::make_unique<Held>()) {
    held_->fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (held_->fd < 0) {
        throw StoreLockError("cannot make the lock file " + path_ + " beside the store " +
                             storePath + ": " + std::strerror(errno));
    }
    if (flock(held_->fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(held_->fd);
        throw StoreLockError(error == EWOULDBLOCK
                                 ? HeldByAnotherServer(storePath)
                                 : "cannot lock " + path_ + ": " + std::strerror(error));
    }
}

StoreLock::~StoreLock() {
    close(held_->fd);  // and with it the lock
}

}  // namespace kestrove::devserver
