// A host program (the stand-in runtime) may watch the module's trace lines and
// message boxes. In a process whose executable exports the C function
// `KestroveHostObserve`, that function is found at first use; tests linking the
// module's code directly may install an observer with SetObserver, which wins
// over the host's until it is set back to null. Observers may be called from
// any thread and receive texts valid only during the call.
#pragma once

#include "platform/text.h"

namespace platform {

enum class Observed : int { TraceLine = 0, MessageBox = 1 };
// For TraceLine `first` is the line and `second` is empty; for MessageBox
// `first` is the caption and `second` the text.
using ObserverFn = void (*)(int kind, const WideChar* first, const WideChar* second);
void SetObserver(ObserverFn observer);

}  // namespace platform
