#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "tools/devserver/store/store_lock.h"

namespace kestrove::devserver {

namespace {

// Another server's start may make or remove the file between two steps; each
// attempt starts over, and only a file that keeps changing ends them.
constexpr int kMostAttempts = 100;

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISFIFO(mode)) {
        return "a pipe";
    }
    return S_ISSOCK(mode) ? "a socket" : "no regular file";
}

bool SameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether `path` still names the open file `fd`.
bool StillNames(const std::string& path, int fd) {
    struct stat named {};
    struct stat open {};
    return stat(path.c_str(), &named) == 0 && fstat(fd, &open) == 0 && SameFile(named, open);
}

struct OpenedFile {
    int fd;
    bool made;
};

// Opens the regular file `path`, making it when nothing has that name; nothing
// when the name changed meanwhile. Only what is a regular file when looked at
// is opened: opening a device may do something (a tape rewinds). Read access
// is enough to lock, and a read-only store is SQLite's to refuse, with its reason.
std::optional<OpenedFile> OpenStoreFile(const std::string& path) {
    constexpr int kOpening = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    struct stat named {};
    if (stat(path.c_str(), &named) == 0) {
        if (!S_ISREG(named.st_mode)) {
            throw StoreLockError(NotAStoreFile(path, KindOf(named.st_mode)));
        }
        const int fd = open(path.c_str(), kOpening);
        if (fd < 0 && errno != ENOENT) {
            throw StoreLockError(CannotOpenStore(path, false, std::strerror(errno)));
        }
        return fd < 0 ? std::nullopt : std::optional(OpenedFile{fd, false});
    }
    if (errno != ENOENT) {
        throw StoreLockError(CannotOpenStore(path, false, std::strerror(errno)));
    }
    // A link to nothing: making the file would make it where the link points,
    // and removing it after a failed start would remove the link.
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        throw StoreLockError(LinkToNothing(path));
    }
    const int fd = open(path.c_str(), kOpening | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno != EEXIST) {
        throw StoreLockError(CannotOpenStore(path, true, std::strerror(errno)));
    }
    return fd < 0 ? std::nullopt : std::optional(OpenedFile{fd, true});
}

}  // namespace

// flock's lock belongs to the open file, whatever name opened it, and is
// apart from SQLite's own locks (fcntl locks on the same file), which neither
// meet it nor release it.
struct StoreLock::Held {
    int fd = -1;
};

StoreLock::StoreLock(const std::string& storePath)
    : storePath_(storePath), held_(std::make_unique<Held>()) {
    for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
        const std::optional<OpenedFile> opened = OpenStoreFile(storePath);
        if (!opened) {
            continue;
        }
        struct stat file {};
        if (fstat(opened->fd, &file) != 0 || !S_ISREG(file.st_mode)) {
            close(opened->fd);
            throw StoreLockError(NotAStoreFile(storePath, KindOf(file.st_mode)));
        }
        if (flock(opened->fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            close(opened->fd);
            throw StoreLockError(error == EWOULDBLOCK ? HeldByAnotherServer(storePath)
                                                      : "cannot lock the store " + storePath +
                                                            ": " + std::strerror(error));
        }
        // A start that failed may have removed the file between its opening
        // and its lock: then the lock holds a file that no name leads to.
        if (!StillNames(storePath, opened->fd)) {
            close(opened->fd);
            continue;
        }
        held_->fd = opened->fd;
        madeTheFile_ = opened->made;
        return;
    }
    throw StoreLockError("cannot take the store " + storePath +
                         ": another program keeps making and removing it");
}

StoreLock::~StoreLock() {
    if (madeTheFile_ && !kept_ && StillNames(storePath_, held_->fd)) {
        unlink(storePath_.c_str());  // while locked, so that no other server has it
    }
    close(held_->fd);  // and with it the lock
}

}  // namespace kestrove::devserver
