#include <windows.h>

#include "platform/text_conversion.h"
#include "tools/devserver/store/store_lock.h"

namespace kestrove::devserver {

namespace {

std::string SystemMessage(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length ? std::string(text, length) : "error " + std::to_string(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return message;
}

}  // namespace

// The lock is on the lock file's first byte, not on the store, whose bytes
// SQLite locks itself; it goes when the handle closes or the process ends.
struct StoreLock::Held {
    HANDLE file = INVALID_HANDLE_VALUE;
};

StoreLock::StoreLock(const std::string& storePath)
    : path_(storePath + ".lock"), held_(std::make_unique<Held>()) {
    held_->file = CreateFileW(platform::Utf8ToWide(path_).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held_->file == INVALID_HANDLE_VALUE) {
        throw StoreLockError("cannot make the lock file " + path_ + " beside the store " +
                             storePath + ": " + SystemMessage(GetLastError()));
    }
    OVERLAPPED start{};
    if (!LockFileEx(held_->file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &start)) {
        const DWORD error = GetLastError();
        CloseHandle(held_->file);
        throw StoreLockError(error == ERROR_LOCK_VIOLATION
                                 ? HeldByAnotherServer(storePath)
                                 : "cannot lock " + path_ + ": " + SystemMessage(error));
    }
}

StoreLock::~StoreLock() {
    CloseHandle(held_->file);  // and with it the lock
}

}  // namespace kestrove::devserver
