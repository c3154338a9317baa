/*
 * Open passes the loaded module's handle to the object, Symbol and Resource look things up through
 * it, and the destructor frees it, so an address from Symbol must not outlive the object.
 */
#include <windows.h>

#include <string>

#include "platform/dynamic_library.h"
#include "platform/text_conversion.h"
#include "platform/windows/system_message.h"

namespace platform {

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& path, std::string* error) {
    HMODULE module = LoadLibraryW(Utf8ToWide(path).c_str());
    if (module == nullptr) {
        if (error != nullptr) {
            // Read before the message is built, as later system calls may overwrite it.
            const DWORD code = GetLastError();
            *error = "cannot load " + path + ": " + SystemMessage(code) + " (error " +
                     std::to_string(code) + ")";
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
    // Each step runs only if the one before succeeded, so a null type or missing resource returns
    // false and leaves bytes untouched.
    HRSRC found = type != nullptr ? FindResourceA(module, MAKEINTRESOURCEA(number), type) : nullptr;
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return false;
    }
    // Copied, so the bytes stay valid after the library is freed.
    bytes->assign(static_cast<const char*>(data), SizeofResource(module, found));
    return true;
}

}  // namespace platform
