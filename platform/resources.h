// Resources of this module and of other executable files.
#pragma once

#include <cstddef>
#include <string>

#include "platform/text.h"

namespace platform {

// Bytes of this module's resource of the given type and number, or false.
bool LoadModuleResource(const char* type, int number, std::string* bytes);
// String resource `id` of the executable file at `path`, loaded as a data file
// without resolving references; at most `maxChars` characters.
bool LoadFileStringResource(const WideString& path, unsigned id, std::size_t maxChars,
                            WideString* text);

}  // namespace platform

#ifndef _WIN32
// The POSIX stand-in for the module's resources: the build embeds them in the
// module and defines this table (weak, so code without it links too).
struct EmbeddedResource {
    const char* type;
    int number;
    const unsigned char* data;
    std::size_t size;
};
extern "C" const EmbeddedResource kestroveEmbeddedResources[] __attribute__((weak));
extern "C" const std::size_t kestroveEmbeddedResourceCount __attribute__((weak));
#endif
