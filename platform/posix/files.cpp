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
    return std::fopen(WideToUtf8(path).c_str(), mode);
}

}  // namespace platform
