// The modal message box of the framework's error reports.
#pragma once

#include "platform/text.h"

namespace platform {

// Shows a modal message box (POSIX: one line "box: CAPTION: TEXT" on standard
// error, result 1). `owner` is the owning window handle, `icon` the style bits.
int ShowMessageBox(void* owner, const WideString& text, const WideString& caption, unsigned icon);

}  // namespace platform
