/*
 * Loads a shared library with dlopen and keeps its handle until destruction. Resources are found
 * through Symbol as well: the library exports its table and the entry count as data, and the table
 * is searched in place.
 */
#include <dlfcn.h>

#include <cstring>

#include "platform/dynamic_library.h"
#include "platform/resources.h"

namespace platform {

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& path, std::string* error) {
    // Local symbols: two copies of the module in one process must each keep
    // their own module-wide state, as two DLLs would.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (error != nullptr) {
            // dlerror clears the message it returns, so it is called once and the result kept.
            const char* message = dlerror();
            *error = message != nullptr ? message : "cannot load " + path;
        }
        return nullptr;
    }
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

DynamicLibrary::~DynamicLibrary() {
    // The library may be unloaded here, so pointers obtained from Symbol must not be used
    // afterwards.
    dlclose(handle_);
}

void* DynamicLibrary::Symbol(const char* name) const {
    return dlsym(handle_, name);
}

bool DynamicLibrary::Resource(const char* type, int number, std::string* bytes) const {
    const auto* table = static_cast<const EmbeddedResource*>(Symbol("kestroveEmbeddedResources"));
    // dlsym gives the address of the count, not its value, hence the dereference below.
    const auto* count = static_cast<const std::size_t*>(Symbol("kestroveEmbeddedResourceCount"));
    if (table == nullptr || count == nullptr || type == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < *count; ++i) {
        if (table[i].number == number && table[i].type != nullptr &&
            std::strcmp(table[i].type, type) == 0) {
            // Copied with its size, so zero bytes survive and the result outlives the library.
            bytes->assign(reinterpret_cast<const char*>(table[i].data), table[i].size);
            return true;
        }
    }
    return false;
}

}  // namespace platform
