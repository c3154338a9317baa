#include <dlfcn.h>

#include "platform/observer.h"

namespace platform {

ObserverFn FindHostObserver() {
    // The executable must export the symbol dynamically (linked with
    // -rdynamic); a plain test program exports nothing and gets null.
    void* symbol = dlsym(RTLD_DEFAULT, "KestroveHostObserve");
    return reinterpret_cast<ObserverFn>(symbol);
}

}  // namespace platform
