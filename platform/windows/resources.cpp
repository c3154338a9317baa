#include <windows.h>

#include <string>

#include "platform/resources.h"
#include "platform/windows/this_module.h"

namespace platform {

bool LoadModuleResource(const char* type, int number, std::string* bytes) {
    HMODULE module = ThisModule();
    if (module == nullptr || type == nullptr) {
        return false;
    }
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(number), type);
    if (found == nullptr) {
        return false;
    }
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return false;
    }
    // Resource memory belongs to the mapped module and needs no release.
    bytes->assign(static_cast<const char*>(data), size);
    return true;
}

bool LoadFileStringResource(const WideString& path, unsigned id, std::size_t maxChars,
                            WideString* text) {
    // As a data file: none of the executable's code runs and its imports are
    // not resolved.
    HMODULE file = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (file == nullptr) {
        return false;
    }
    WideString buffer(maxChars + 1, L'\0');
    const int length = LoadStringW(file, id, buffer.data(), static_cast<int>(buffer.size()));
    FreeLibrary(file);
    if (length <= 0) {
        return false;
    }
    buffer.resize(static_cast<std::size_t>(length));
    *text = buffer;
    return true;
}

}  // namespace platform
