#include "platform/windows/this_module.h"

namespace platform {
namespace {

// Internal linkage keeps its address inside this module.
void AddressInThisModule() {}

}  // namespace

HMODULE ThisModule() {
    HMODULE self = nullptr;
    // From an address inside the module: no module-wide handle is needed, and the loader
    // cannot confuse the .mfx with the runtime.
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&AddressInThisModule), &self)) {
        return nullptr;
    }
    return self;
}

}  // namespace platform
