#include <windows.h>

#include <share.h>
#include <stdio.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/windows/system_message.h"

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
    _doserrno = 0;
    return _wfsopen(path.c_str(), wideMode.c_str(), _SH_DENYNO);
}

std::string WhyOpenFileFailed() {
    // The C library keeps the system's own code beside its errno.
    const unsigned long code = _doserrno;
    return code != 0 ? SystemMessage(code) : std::string(std::strerror(errno));
}

Outcome<void> ReadRegularFile(const WideString& path,
                              const std::function<bool(std::string_view)>& take) {
    // CreateFileW does not wait: a pipe without a free instance fails at once,
    // and a directory does not open without FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Fail(kFileCannotBeOpened);
    }
    // Closed also when `take` throws.
    const std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> closer(file, &CloseHandle);
    // A device (NUL, CON, COM1) or a pipe is not a disk file.
    BY_HANDLE_FILE_INFORMATION information{};
    Outcome<void> outcome;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        outcome = Fail(kFileIsNotRegular);
    } else {
        char piece[8192];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file, piece, sizeof piece, &got, nullptr)) {
                outcome = Fail(kFileNotReadToItsEnd);
                break;
            }
            if (got == 0 || !take(std::string_view(piece, got))) {
                break;
            }
        }
    }
    return outcome;
}

}  // namespace platform
