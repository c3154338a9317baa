#include <windows.h>

#include <optional>

#include "platform/text_conversion.h"
#include "tools/devserver/store/store_lock.h"

namespace kestrove::devserver {

namespace {

// Another server's start may make or remove the file between two steps; each
// attempt starts over, and only a file that keeps changing ends them.
constexpr int kMostAttempts = 100;

// The lock is on one byte at 2^62, far past anything SQLite reads, writes or
// locks itself (its own locks are bytes from 1 GiB on, and a store's pages end
// long before): a byte-range lock on Windows bars every other handle from the
// bytes it covers, SQLite's handle in this process included.
constexpr DWORD kLockedByteHigh = 0x40000000;

// Every handle to the store shares everything, so that SQLite may open it
// beside this one and a store made by a failed start may be removed.
constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

// The file's identity: its volume and its ID there, whichever name opened it.
std::optional<BY_HANDLE_FILE_INFORMATION> IdentityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) {
        return std::nullopt;
    }
    return information;
}

// Whether `path` still names the open file `file`.
bool StillNames(const std::wstring& path, HANDLE file) {
    const HANDLE named = CreateFileW(path.c_str(), 0, kSharing, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    const auto one = IdentityOf(named);
    const auto other = IdentityOf(file);
    CloseHandle(named);
    return one && other && one->dwVolumeSerialNumber == other->dwVolumeSerialNumber &&
           one->nFileIndexHigh == other->nFileIndexHigh &&
           one->nFileIndexLow == other->nFileIndexLow;
}

struct OpenedFile {
    HANDLE file;
    bool made;
};

// Opens the file `path` names, making it when nothing has that name; nothing
// when the name changed meanwhile. Read access is enough to lock, and a
// read-only store is SQLite's to refuse, with its reason.
std::optional<OpenedFile> OpenStoreFile(const std::string& path) {
    const std::wstring wide = platform::Utf8ToWide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw StoreLockError(NotAStoreFile(path, "a folder"));
    }
    const bool making = attributes == INVALID_FILE_ATTRIBUTES;
    const HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_READ, kSharing, nullptr,
                    making ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        return OpenedFile{file, making};
    }
    // A name that is there but leads to nothing is a link to nothing (or a file
    // made or removed meanwhile): making the file through it, and removing it
    // after a failed start, would not be the same file. Windows gives such a
    // link the attributes of a reparse point; Wine, none at all.
    const DWORD error = GetLastError();
    if (making && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)) {
        if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
            throw StoreLockError(LinkToNothing(path));
        }
        return std::nullopt;
    }
    if (!making && error == ERROR_FILE_NOT_FOUND) {
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            throw StoreLockError(LinkToNothing(path));
        }
        return std::nullopt;
    }
    throw StoreLockError(CannotOpenStore(path, making, SystemMessage(error)));
}

}  // namespace

struct StoreLock::Held {
    HANDLE file = INVALID_HANDLE_VALUE;
};

StoreLock::StoreLock(const std::string& storePath)
    : storePath_(storePath), held_(std::make_unique<Held>()) {
    const std::wstring wide = platform::Utf8ToWide(storePath);
    for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
        const std::optional<OpenedFile> opened = OpenStoreFile(storePath);
        if (!opened) {
            continue;
        }
        // A device name (NUL, CON, COM1) opens as a device wherever it is.
        if (GetFileType(opened->file) != FILE_TYPE_DISK) {
            CloseHandle(opened->file);
            throw StoreLockError(NotAStoreFile(storePath, "a device"));
        }
        OVERLAPPED at{};
        at.OffsetHigh = kLockedByteHigh;
        if (!LockFileEx(opened->file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                        &at)) {
            const DWORD error = GetLastError();
            CloseHandle(opened->file);
            throw StoreLockError(error == ERROR_LOCK_VIOLATION
                                     ? HeldByAnotherServer(storePath)
                                     : "cannot lock the store " + storePath + ": " +
                                           SystemMessage(error));
        }
        // A start that failed may have removed the file between its opening
        // and its lock: then the lock holds a file that no name leads to.
        if (!StillNames(wide, opened->file)) {
            CloseHandle(opened->file);
            continue;
        }
        held_->file = opened->file;
        madeTheFile_ = opened->made;
        return;
    }
    throw StoreLockError("cannot take the store " + storePath +
                         ": another program keeps making and removing it");
}

StoreLock::~StoreLock() {
    const std::wstring wide = platform::Utf8ToWide(storePath_);
    if (madeTheFile_ && !kept_ && StillNames(wide, held_->file)) {
        // While locked, so that no other server has it; it goes once the handle closes.
        DeleteFileW(wide.c_str());
    }
    CloseHandle(held_->file);  // and with it the lock
}

}  // namespace kestrove::devserver
