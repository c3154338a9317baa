// Where the runtime keeps an object's Extension pointer inside its object record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sdk/runtime.h"

namespace Edif {

// Byte distance from the start of the Extension-pointer slot of an object
// without option flags to the slot the runtime uses for `optionFlags`.
std::size_t ExtensionSlotShift(std::uint32_t optionFlags);
// The Extension stored in `object`, or null (also for a null record).
void* ExtensionOf(const fusion::ObjectRecord* object);

}  // namespace Edif
