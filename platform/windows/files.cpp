#include <windows.h>

#include <share.h>
#include <stdio.h>

#include <string>

#include "platform/platform.h"

namespace platform {

bool IsExistingFile(const WideString& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::FILE* OpenFile(const WideString& path, const char* mode) {
    // The mode is plain ASCII ("rb", "r"), so a byte-wise widening is exact.
    WideString wideMode;
    for (const char* c = mode; c != nullptr && *c != '\0'; ++c) {
        wideMode.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    }
    // Other programs may keep the file open for writing (a game updating its
    // save while the module reads it).
    return _wfsopen(path.c_str(), wideMode.c_str(), _SH_DENYNO);
}

}  // namespace platform
