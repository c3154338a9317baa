// Module-wide state, set when the module loads and at Initialize.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace Edif {

extern void* moduleHandle;          // recorded on process attach
extern std::uint32_t mainThreadId;  // the runtime's main thread (Initialize)
extern bool runtimeIs25;            // version word's upper half is 0x0205
extern void* ownerWindow;           // owner of every error box
extern char languageCode[3];        // "EN", "FR" or "JP"
extern bool documentFromDisk;       // the definition document came from a file

// The object's name, used in messages and the error-box caption.
inline constexpr const char* kProjectName = "KestroveGameAPI";

}  // namespace Edif
