/*
 * Asks Windows for its text on an error code, converts it to UTF-8 and trims the ending; when no
 * text comes back, the result is the bare number, as in "error 5".
 */
#include "platform/windows/system_message.h"

#include "platform/text_conversion.h"

namespace platform {

std::string SystemMessage(DWORD code) {
    // The wide form, so that the words reach UTF-8 whatever the ANSI code page.
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? WideToUtf8(WideStringView(text, length))
                                                        : "error " + std::to_string(code);
    // By now the words are copied, so the buffer FormatMessageW allocated can go; LocalFree
    // accepts the null left by a failure.
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

}  // namespace platform
