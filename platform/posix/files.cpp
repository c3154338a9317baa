#include <sys/stat.h>

#include "platform/platform.h"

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
        return nullptr;
    }
    return file;
}

}  // namespace platform
