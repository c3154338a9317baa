// A shared library loaded by a program (kestrove-host loads the module), opened
// by path and asked for symbols and resources by name. Loading a library is the
// operating system's business, so it lives here, in a library of its own
// (ks_library_loader) that the module does not link.
#pragma once

#include <memory>
#include <string>

namespace platform {

class DynamicLibrary {
public:
    // `path` is UTF-8. Null with a message in `error` when it cannot be loaded.
    static std::unique_ptr<DynamicLibrary> Open(const std::string& path, std::string* error);
    ~DynamicLibrary();  // unloads the library
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The address of the exported `name`, or null.
    void* Symbol(const char* name) const;
    // The library's resource of `type` and `number` (a Windows resource, or an
    // entry of the table the native build embeds); false when it has none.
    bool Resource(const char* type, int number, std::string* bytes) const;
    // The system's handle of the library (what DllMain receives).
    void* handle() const { return handle_; }

private:
    explicit DynamicLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

}  // namespace platform
