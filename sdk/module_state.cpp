/*
 * Gives the module-wide variables constant starting values, set before any start-up code runs.
 */
#include "sdk/module_state.h"

namespace Edif {

void* moduleHandle = nullptr;
std::uint32_t mainThreadId = 0;
bool runtimeIs25 = false;
void* ownerWindow = nullptr;
char languageCode[3] = {'E', 'N', '\0'};
bool documentFromDisk = false;

}  // namespace Edif
