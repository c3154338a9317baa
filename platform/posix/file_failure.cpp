#include "platform/file_failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/text_conversion.h"

namespace platform {

std::string WhyFileIsNotReadable(const WideString& path) {
    // Opened as the reader opens it, so that a FIFO is not waited for.
    const int fd = open(WideToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        struct stat status {};
        if (fstat(fd, &status) != 0) {
            error = errno;
        } else if (S_ISDIR(status.st_mode)) {
            error = EISDIR;
        }
        close(fd);
    }
    if (error == 0) {
        return {};
    }
    char text[128] = {};
    // The GNU strerror_r returns its text, which may not be the buffer.
    return strerror_r(error, text, sizeof text);
}

std::string FolderOfRelativePath(const WideString& path) {
    if (!path.empty() && path.front() == u'/') {
        return {};
    }
    const std::unique_ptr<char, void (*)(void*)> folder(getcwd(nullptr, 0), &std::free);
    return folder ? std::string(folder.get()) : std::string();
}

}  // namespace platform
