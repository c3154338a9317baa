#include <windows.h>

#include <string>

#include "platform/process.h"
#include "platform/windows/this_module.h"

namespace platform {
namespace {

// Longest path the system reports for a module, in characters.
constexpr DWORD kLongestModulePath = 65536;

WideString ModuleFileName(HMODULE module) {
    WideString path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A full buffer means the name was cut; grow and ask again.
        if (length < path.size() || path.size() >= kLongestModulePath) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2 > kLongestModulePath ? kLongestModulePath : path.size() * 2);
    }
}

}  // namespace

WideString ModulePath() {
    HMODULE self = ThisModule();
    return self != nullptr ? ModuleFileName(self) : WideString();
}

WideString ExecutablePath() {
    WideString path = ModuleFileName(nullptr);
    if (path.empty()) {
        return path;
    }
    // The long form only when it fits a classic path; a longer one, or a
    // failure, leaves the name as the system reported it.
    wchar_t longForm[MAX_PATH];
    const DWORD length = GetLongPathNameW(path.c_str(), longForm, MAX_PATH);
    if (length >= 1 && length < MAX_PATH) {
        return WideString(longForm, length);
    }
    return path;
}

WideString CommandLine() {
    const wchar_t* line = GetCommandLineW();
    return line != nullptr ? WideString(line) : WideString();
}

std::uint32_t CurrentThreadId() {
    return GetCurrentThreadId();
}

}  // namespace platform
