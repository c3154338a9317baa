#include <windows.h>

#include "platform/message_box.h"
#include "platform/observation.h"
#include "platform/observer.h"

namespace platform {

int ShowMessageBox(void* owner, const WideString& text, const WideString& caption, unsigned icon) {
    // The observer hears of the box before it blocks, so a host that watches
    // can tell what is waiting on the screen.
    NotifyObserver(Observed::MessageBox, caption.c_str(), text.c_str());
    return MessageBoxW(static_cast<HWND>(owner), text.c_str(), caption.c_str(), icon);
}

}  // namespace platform
