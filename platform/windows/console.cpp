#include "platform/console.h"

#include <windows.h>

namespace platform {
namespace {

bool WritesToAConsole() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0 ||
           GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace

Utf8Console::Utf8Console() {
    // The code page belongs to the console, which outlives the program (a
    // Command Prompt), so it is put back when the program is done.
    const UINT previous = GetConsoleOutputCP();
    if (WritesToAConsole() && previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        previousCodePage_ = previous;
    }
}

Utf8Console::~Utf8Console() {
    if (previousCodePage_ != 0) {
        SetConsoleOutputCP(previousCodePage_);
    }
}

}  // namespace platform
