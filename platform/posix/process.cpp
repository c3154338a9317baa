#include <dlfcn.h>
#include <link.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/process.h"
#include "platform/text_conversion.h"

namespace platform {
namespace {

std::string ReadExecutableLink() {
    std::string path(PATH_MAX, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// True when `map` is the executable's own link map: for code linked into the
// executable the loader reports the program's argv[0], which may be relative.
bool IsExecutableMap(const link_map* map) {
    void* self = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    if (self == nullptr) {
        return false;
    }
    link_map* executable = nullptr;
    const bool known = dlinfo(self, RTLD_DI_LINKMAP, &executable) == 0;
    dlclose(self);
    return known && executable == map;
}

// Has internal linkage, so its address is always inside this object even when
// the executable exports functions of the same name.
void AddressInThisObject() {}

}  // namespace

WideString ExecutablePath() {
    return Utf8ToWide(ReadExecutableLink());
}

WideString ModulePath() {
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&AddressInThisObject), &info,
                reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
        info.dli_fname == nullptr || info.dli_fname[0] == '\0' || IsExecutableMap(map)) {
        return ExecutablePath();
    }
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) != nullptr) {
        return Utf8ToWide(resolved);
    }
    return Utf8ToWide(info.dli_fname);
}

std::uint32_t CurrentThreadId() {
    return static_cast<std::uint32_t>(syscall(SYS_gettid));
}

}  // namespace platform
