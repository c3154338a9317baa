#include <windows.h>

#include "platform/observer.h"

namespace platform {

ObserverFn FindHostObserver() {
    // Only the executable itself is asked: a runtime that exports nothing
    // leaves the module with the debugger output alone.
    HMODULE executable = GetModuleHandleW(nullptr);
    if (executable == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<ObserverFn>(
        reinterpret_cast<void*>(GetProcAddress(executable, "KestroveHostObserve")));
}

}  // namespace platform
