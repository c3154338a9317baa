#include "services/account/file_bytes.h"

#include <cstdio>
#include <memory>

#include "platform/platform.h"

std::optional<std::string> ReadFileBytes(const WideString& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::OpenFile(path, "rb"),
                                                         &std::fclose);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes;
    char chunk[16384];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        bytes.append(chunk, got);
    }
    return bytes;
}
