/*
 * Shows a printf-style error in a message box whose caption ends with the project name. ErrorBox
 * collects the arguments and turns an exception into a result of 0, while ShowErrorBox formats
 * them as UTF-8, widens the text and falls back to a fixed message when it cannot be shown.
 */
#include <cstdarg>
#include <string>

#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "sdk/diagnostics.h"
#include "sdk/formatted_text.h"
#include "sdk/module_state.h"

namespace Edif {
namespace {

// The message box's own limit for a text it shows in full.
constexpr std::size_t kLongestBoxText = 4095;
constexpr unsigned kErrorIcon = 0x10;
constexpr int kFormatFailedResult = 2;

const WideString& CaptionSuffix() {
    static const WideString suffix = Utf8ToWide(std::string(" - ") + kProjectName);
    return suffix;
}

int ShowErrorBox(const char* title, const char* format, std::va_list arguments) {
    const WideString caption = Utf8ToWide(title != nullptr ? title : "") + CaptionSuffix();
    const std::optional<std::string> formatted = FormatUtf8(format, arguments);
    WideString text;
    if (formatted) {
        text = Utf8ToWide(*formatted);
    }
    // Empty covers both failed formatting and a format that produced nothing. The length is
    // checked after widening, so it counts wide units rather than UTF-8 bytes; exactly 4095 still
    // fits.
    if (text.empty() || text.size() > kLongestBoxText) {
        platform::ShowMessageBox(
            ownerWindow, WIDE("Failed to format a message box. Contact extension developer."),
            caption, kErrorIcon);
        // Checked because a breakpoint with no debugger attached would normally end the process.
        if (platform::IsDebuggerAttached()) {
            platform::BreakIntoDebugger();
        }
        return kFormatFailedResult;
    }
    return platform::ShowMessageBox(ownerWindow, text, caption, kErrorIcon);
}

}  // namespace

int ErrorBox(const char* title, const char* format, ...) {
    // Reached from every failure path of the framework, so nothing may escape.
    try {
        std::va_list arguments;
        va_start(arguments, format);
        const int result = ShowErrorBox(title, format, arguments);
        va_end(arguments);
        return result;
    } catch (...) {
        return 0;
    }
}

}  // namespace Edif
