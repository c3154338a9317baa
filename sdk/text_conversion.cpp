// The framework's names for the platform's conversions, so that the object's
// code never reaches past the framework.
#include "platform/text_conversion.h"
#include "sdk/diagnostics.h"

namespace Edif {

WideString Utf8ToWide(std::string_view utf8) {
    return platform::Utf8ToWide(utf8);
}

std::string WideToUtf8(WideStringView wide) {
    return platform::WideToUtf8(wide);
}

std::string WideToAnsi(WideStringView wide, bool* lossless) {
    return platform::WideToAnsi(wide, lossless);
}

}  // namespace Edif
