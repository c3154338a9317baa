// A stand-in for the module: a shared library built with the platform code.
#include <cstring>
#include <string>

#include "platform/process.h"
#include "platform/text_conversion.h"

extern "C" __attribute__((visibility("default"))) void ProbeModulePath(char* buffer,
                                                                       std::size_t size) {
    const std::string path = platform::WideToUtf8(platform::ModulePath());
    std::strncpy(buffer, path.c_str(), size - 1);
    buffer[size - 1] = '\0';
}
