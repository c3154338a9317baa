#include <windows.h>

#include "platform/observer.h"
#include "platform/platform.h"

namespace platform {

void DebugOutput(const WideChar* text) {
    if (text == nullptr) {
        return;
    }
    OutputDebugStringW(text);
    NotifyObserver(Observed::TraceLine, text, nullptr);
}

bool DebugOutputHasReceiver() {
    return true;
}

bool IsDebuggerAttached() {
    return IsDebuggerPresent() != FALSE;
}

void BreakIntoDebugger() {
    DebugBreak();
}

}  // namespace platform
