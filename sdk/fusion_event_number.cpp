#include "platform/process.h"
#include "sdk/diagnostics.h"
#include "sdk/module_state.h"
#include "sdk/runtime.h"

namespace Edif {

int GetCurrentFusionEventNum(const void* runHeader) {
    // The runtime moves its event pointer while it runs events on the main
    // thread; from any other thread the value would be a guess.
    if (platform::CurrentThreadId() != mainThreadId) {
        DebugLog(kLogWarning,
                 "Read GetCurrentFusionEventNum from non-main thread. Returning -1.\n");
        return -1;
    }
    const auto* header = static_cast<const fusion::RunHeader*>(runHeader);
    if (header == nullptr || header->eventProgram == nullptr) {
        return -1;
    }
    const std::uint16_t number =
        runtimeIs25 ? header->eventProgram->eventNumber25 : header->eventProgram->eventNumber;
    return number != 0 ? number : -1;
}

}  // namespace Edif
