#include "platform/file_failure.h"

#include <windows.h>

#include <cwctype>
#include <vector>

#include "platform/text_conversion.h"
#include "platform/windows/system_message.h"

namespace platform {
namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// NUL, CON, PRN, AUX, COM1-9 and LPT1-9 (with any extension) name a device in every
// folder, so a name like them is relative to none.
bool NamesADevice(const WideString& path) {
    std::size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1]) && path[start - 1] != L':') {
        --start;
    }
    std::wstring name;
    for (std::size_t i = start; i < path.size() && path[i] != L'.' && path[i] != L':'; ++i) {
        name += static_cast<wchar_t>(towupper(path[i]));
    }
    while (!name.empty() && name.back() == L' ') {
        name.pop_back();
    }
    if (name == L"NUL" || name == L"CON" || name == L"PRN" || name == L"AUX") {
        return true;
    }
    return name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT")) &&
           name[3] >= L'1' && name[3] <= L'9';
}

}  // namespace

std::string WhyFileIsNotReadable(const WideString& path) {
    // Opened as the reader opens it: a directory does not open, and gives the system's reason.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return SystemMessage(GetLastError());
    }
    CloseHandle(file);
    return {};
}

std::string FolderOfRelativePath(const WideString& path) {
    // "C:\..." and "\\server\..." name their folder; anything else starts at the working
    // directory (or at its drive's root, "\name", which the working directory names too).
    const bool driveAbsolute = path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]);
    const bool uncOrDevice = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
    if (driveAbsolute || uncOrDevice || NamesADevice(path)) {
        return {};
    }
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) {
        return {};
    }
    std::vector<wchar_t> folder(needed);
    const DWORD length = GetCurrentDirectoryW(needed, folder.data());
    if (length == 0 || length >= needed) {
        return {};
    }
    return WideToUtf8(WideStringView(folder.data(), length));
}

}  // namespace platform
