// The debugger's output, where trace lines go, and the debugger itself.
#pragma once

#include "platform/text.h"

namespace platform {

// Writes to the debugger output (POSIX: only to the observer).
void DebugOutput(const WideChar* text);
// Whether DebugOutput reaches anyone, so that a caller can skip making a line
// nobody reads (POSIX: only when there is an observer; Windows: always, since a
// debugger or a system-wide listener may attach at any moment).
bool DebugOutputHasReceiver();
bool IsDebuggerAttached();
void BreakIntoDebugger();

}  // namespace platform
