#include "sdk/extension_pointer.h"

#include <cstring>

namespace Edif {
namespace {

// Option flags that make the runtime reserve space for its own movement,
// animation, sprite and value data ahead of the Extension pointer.
constexpr std::uint32_t kFlagMovements = 0x0010;
constexpr std::uint32_t kFlagAnimations = 0x0020;
constexpr std::uint32_t kFlagSprites = 0x0100;
constexpr std::uint32_t kFlagValues = 0x0200;

}  // namespace

std::size_t ExtensionSlotShift(std::uint32_t optionFlags) {
    std::size_t shift = 0;
    if ((optionFlags & (kFlagMovements | kFlagAnimations | kFlagValues)) != 0) {
        shift += 120;
    }
    if ((optionFlags & kFlagAnimations) != 0) {
        shift += 80;
    }
    if ((optionFlags & kFlagMovements) != 0) {
        shift += 158;
    }
    if ((optionFlags & kFlagValues) != 0) {
        shift += 36;
    }
    if ((optionFlags & kFlagSprites) != 0) {
        shift += 174;
    }
    return shift;
}

void* ExtensionOf(const fusion::ObjectRecord* object) {
    if (object == nullptr) {
        return nullptr;
    }
    // A shifted slot need not be pointer-aligned; read it byte-wise.
    const auto* slot = reinterpret_cast<const std::uint8_t*>(&object->extension) +
                       ExtensionSlotShift(object->optionFlags);
    void* extension = nullptr;
    std::memcpy(&extension, slot, sizeof extension);
    return extension;
}

}  // namespace Edif
