// Delivery of trace lines and message boxes to the host program that watches
// the module (internal to the platform layer).
#pragma once

#include "platform/observation.h"

namespace platform {

// Passes one observation to the installed observer, or to the host's exported
// `KestroveHostObserve`, or nowhere. Callable from any thread.
void NotifyObserver(Observed kind, const WideChar* first, const WideChar* second);
// Whether NotifyObserver would reach anyone.
bool HasObserver();

// Looks up the executable's exported `KestroveHostObserve`; null when the
// process exports none. Implemented once per operating system.
ObserverFn FindHostObserver();

}  // namespace platform
