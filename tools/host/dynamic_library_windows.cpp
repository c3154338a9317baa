/*
 * Opens a DLL by its UTF-8 path, looks up its exports and copies resources out of it, all through
 * the Win32 loader. Open wraps a module handle only when it is not null, so Symbol, Resource and
 * the destructor use handle_ without testing it.
 */
#ifdef _WIN32
#include <windows.h>

#include <string>

#include "tools/host/dynamic_library.h"

namespace host {
namespace {

std::wstring WidePath(const std::string& utf8) {
    // The conversion call treats a zero length as an error, so an empty path is answered before
    // it.
    if (utf8.empty()) {
        return {};
    }
    // With the length passed explicitly the count has no terminator in it; the wstring brings its
    // own for c_str().
    const int count =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), count);
    return wide;
}

}  // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& path, std::string* error) {
    HMODULE module = LoadLibraryW(WidePath(path).c_str());
    if (module == nullptr) {
        if (error != nullptr) {
            *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        }
        return nullptr;
    }
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(module));
}

DynamicLibrary::~DynamicLibrary() {
    FreeLibrary(static_cast<HMODULE>(handle_));
}

void* DynamicLibrary::Symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

bool DynamicLibrary::Resource(const char* type, int number, std::string* bytes) const {
    const HMODULE module = static_cast<HMODULE>(handle_);
    // A null type skips the search, and each later step runs only when the one before it found
    // something, so one test of `data` covers them all.
    HRSRC found = type != nullptr ? FindResourceA(module, MAKEINTRESOURCEA(number), type) : nullptr;
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return false;
    }
    // Copied out, because the resource's bytes belong to the module and go when it is unloaded.
    bytes->assign(static_cast<const char*>(data), SizeofResource(module, found));
    return true;
}

}  // namespace host
#endif
