#include <cstdio>
#include <string>

#include "platform/message_box.h"
#include "platform/observation.h"
#include "platform/observer.h"
#include "platform/text_conversion.h"

namespace platform {

int ShowMessageBox(void* /*owner*/, const WideString& text, const WideString& caption,
                   unsigned /*icon*/) {
    NotifyObserver(Observed::MessageBox, caption.c_str(), text.c_str());
    // One write per box, so that boxes from two threads never interleave.
    std::string line = "box: " + WideToUtf8(caption) + ": " + WideToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // There is nobody to press a button; 1 is the OK button's result.
    return 1;
}

}  // namespace platform
