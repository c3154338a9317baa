#include <cstring>

#include "platform/resources.h"

namespace platform {

bool LoadModuleResource(const char* type, int number, std::string* bytes) {
    // The table is weak: a build without embedded resources leaves it null.
    if (&kestroveEmbeddedResourceCount == nullptr || kestroveEmbeddedResources == nullptr ||
        type == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < kestroveEmbeddedResourceCount; ++i) {
        const EmbeddedResource& resource = kestroveEmbeddedResources[i];
        if (resource.number == number && resource.type != nullptr &&
            std::strcmp(resource.type, type) == 0) {
            bytes->assign(reinterpret_cast<const char*>(resource.data), resource.size);
            return true;
        }
    }
    return false;
}

bool LoadFileStringResource(const WideString& /*path*/, unsigned /*id*/, std::size_t /*maxChars*/,
                            WideString* /*text*/) {
    // ELF files carry no string tables of the Windows kind.
    return false;
}

}  // namespace platform
