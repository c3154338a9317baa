// One kestrove-devserver per store file. Two servers writing one SQLite file
// fail each other's writes (each holds its own connection and waits on the
// other's locks), so the first to start takes an exclusive lock on a file
// beside the store, "STORE.lock", and holds it until it ends; a second one is
// refused at start. The lock goes with the process, however it ends; the
// file stays, empty, and is taken again by the next server.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace kestrove::devserver {

class StoreLockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StoreLock {
public:
    // Takes the lock for the store file `storePath`; StoreLockError, saying
    // why, when another process holds it or the lock file cannot be made.
    explicit StoreLock(const std::string& storePath);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    const std::string& Path() const { return path_; }

private:
    struct Held;  // the open lock file, as the system knows it
    std::string path_;
    std::unique_ptr<Held> held_;
};

// The message for a store that another server holds.
std::string HeldByAnotherServer(const std::string& storePath);

}  // namespace kestrove::devserver
