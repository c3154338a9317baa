// What the module does when it is loaded, before the runtime calls any export:
// it gives the client the service's address it was built for, and hands the
// framework the object it hosts. The framework links the object's members when
// Initialize has read the definition document. A build for a local service
// says so in a trace line, which the debugger's output shows as the game starts.
#include "extension/base_url.h"
#include "sdk/diagnostics.h"
#include "sdk/hosted_object.h"
#include "services/registration.h"

// One more level of expansion, so that the macro's value, not its name, meets
// the prefix of a wide literal.
#define KESTROVE_WIDEN(text) WIDE(text)

namespace {

struct StartUp {
    StartUp() noexcept {
        try {
            SetServiceBaseUrl(KESTROVE_WIDEN(KESTROVE_BASE_URL));
        } catch (...) {
            // Out of memory while the module loads: requests then fail at once.
        }
        Edif::InstallHostedObject(&ExtensionObject());
        if (KESTROVE_LOCAL_BUILD) {
            // Without the address, which a game's transcript must not hold
            // (kestrove-host info shows it).
            Edif::DebugLog(Edif::kLogWarning,
                           "KestroveGameAPI: a local build, for developing a game: it talks to "
                           "a local service, not the public Kestrove service; install the "
                           "release build before you build the game for players.\n");
        }
    }
} startUp;

}  // namespace
