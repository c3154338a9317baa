/*
 * Hands each trace line first to the debugger output, then to the observer; a null text reaches
 * neither.
 */
#include <windows.h>

#include "platform/debug_output.h"
#include "platform/observation.h"
#include "platform/observer.h"

namespace platform {

void DebugOutput(const WideChar* text) {
    if (text == nullptr) {
        return;
    }
    OutputDebugStringW(text);
    NotifyObserver(Observed::TraceLine, text, nullptr);
}

// True whether or not a debugger is attached.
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
