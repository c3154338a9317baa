#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/files.h"
#include "platform/posix/system_message.h"
#include "platform/text_conversion.h"

namespace platform {

bool IsExistingFile(const WideString& path) {
    struct stat status {};
    const std::string utf8 = WideToUtf8(path);
    return stat(utf8.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::FILE* OpenFile(const WideString& path, const char* mode) {
    // POSIX files are shared for reading and writing anyway.
    std::FILE* file = std::fopen(WideToUtf8(path).c_str(), mode);
    // POSIX opens a directory for reading, Windows does not: refuse it as Windows does, so
    // that a game naming a folder meets the same failure on both.
    struct stat status {};
    if (file != nullptr && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

std::string WhyOpenFileFailed() {
    return SystemMessage(errno);
}

Outcome<void> ReadRegularFile(const WideString& path,
                              const std::function<bool(std::string_view)>& take) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer; a regular file
    // reads the same with it.
    const int fd = open(WideToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return Fail(kFileCannotBeOpened);
    }
    // Closed also when `take` throws.
    const std::unique_ptr<const int, void (*)(const int*)> closer(
        &fd, [](const int* open) { close(*open); });
    struct stat status {};
    Outcome<void> outcome;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        outcome = Fail(kFileIsNotRegular);
    } else {
        char piece[8192];
        for (;;) {
            const ssize_t got = read(fd, piece, sizeof piece);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                outcome = Fail(kFileNotReadToItsEnd);
                break;
            }
            if (got == 0 || !take(std::string_view(piece, static_cast<std::size_t>(got)))) {
                break;
            }
        }
    }
    return outcome;
}

}  // namespace platform
