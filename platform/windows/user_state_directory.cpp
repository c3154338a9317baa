/*
 * Builds the path of the program's own folder under the user's local application data, or fails
 * with the system's reason. Only the text is made here; the subfolder itself is not created.
 */
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <memory>

#include "platform/user_state.h"
#include "platform/windows/system_message.h"

namespace platform {

Outcome<WideString> UserStateDirectory() {
    PWSTR folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
    // The system allocated it, also when it failed.
    const std::unique_ptr<wchar_t, void (*)(wchar_t*)> release(
        folder, [](wchar_t* text) { CoTaskMemFree(text); });
    if (FAILED(result) || folder == nullptr) {
        return Fail("the folder LocalAppData is unknown (" +
                    SystemMessage(static_cast<DWORD>(result)) + ")");
    }
    WideString directory(folder);
    // Adds the separator only where it is missing: "C:\A" becomes "C:\A\", while "D:\" stays as it
    // is.
    if (!directory.empty() && directory.back() != L'\\') {
        directory.push_back(L'\\');
    }
    return directory + L"Kestrove\\";
}

}  // namespace platform
