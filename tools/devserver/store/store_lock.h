// One kestrove-devserver per store file, whatever path names it. Two servers
// writing one SQLite file fail each other's writes (each holds its own
// connection and waits on the other's locks), and two names of one file (a
// symbolic or hard link) would each keep a journal of their own beside their
// name. So the first server takes an exclusive lock on the store file itself,
// which the system keeps with the file (device and inode on POSIX, volume and
// file ID on Windows), not with the name it was opened by: any path to a held
// store is refused. The lock goes with the process, however it ends.
//
// Only a regular file, or a name where nothing is yet, can be a store: a
// folder or a device is refused before it is opened. A store file that this
// lock made is removed again unless the start that made it keeps it, so that a
// failed start leaves nothing behind.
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
    // Takes the lock on the store file `storePath` (UTF-8), making the file,
    // empty, when there is none; StoreLockError, saying why and what to do,
    // when another process holds it, the path names no regular file, or the
    // file cannot be opened or made.
    explicit StoreLock(const std::string& storePath);
    // Releases the lock; removes the file first when this lock made it and
    // Keep() was not called.
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Whether there was no file before: this lock made it.
    bool MadeTheFile() const { return madeTheFile_; }
    // The start succeeded: a file this lock made stays.
    void Keep() { kept_ = true; }

private:
    struct Held;  // the open store file, as the system knows it
    std::string storePath_;
    std::unique_ptr<Held> held_;
    bool madeTheFile_ = false;
    bool kept_ = false;
};

// The messages of a store that cannot be taken, the same on every system:
// held by another server; a path that names something other than a regular
// file (`what`: "a folder", "a device" and the like); a link to nothing; a file
// that cannot be opened, or made (`reason`: the system's words).
std::string HeldByAnotherServer(const std::string& storePath);
std::string NotAStoreFile(const std::string& storePath, const std::string& what);
std::string LinkToNothing(const std::string& storePath);
std::string CannotOpenStore(const std::string& storePath, bool making, const std::string& reason);

}  // namespace kestrove::devserver
