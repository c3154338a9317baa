#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

#include "platform/platform.h"
#include "sdk/diagnostics.h"
#include "sdk/formatted_text.h"

namespace Edif {
namespace {

constexpr std::size_t kTraceBufferSize = 2048;
constexpr std::size_t kMarkerStart = 2030;
constexpr WideChar kTruncationMarker[] = WIDE("... [truncated]");

// One buffer for the whole module; the mutex keeps each line whole while
// request threads and the main thread trace at once.
std::mutex traceMutex;
WideChar traceBuffer[kTraceBufferSize];

// Cuts an over-long line, keeping its line ending as the format wrote it.
void FillTraceBuffer(const WideString& line, const char* format) {
    const std::size_t longest = kTraceBufferSize - 1;
    if (line.size() <= longest) {
        std::copy(line.begin(), line.end(), traceBuffer);
        traceBuffer[line.size()] = 0;
        return;
    }
    std::copy(line.begin(), line.begin() + kMarkerStart, traceBuffer);
    const std::size_t markerLength = std::size(kTruncationMarker) - 1;
    std::copy(kTruncationMarker, kTruncationMarker + markerLength, traceBuffer + kMarkerStart);
    std::size_t end = kMarkerStart + markerLength;
    const std::size_t formatLength = std::strlen(format);
    if (formatLength >= 2 && format[formatLength - 2] == '\r') {
        traceBuffer[end++] = '\r';
        traceBuffer[end++] = '\n';
    } else if (formatLength >= 1 && format[formatLength - 1] == '\n') {
        traceBuffer[end++] = '\n';
    }
    traceBuffer[end] = 0;
}

}  // namespace

void DebugLog(int /*level*/, const char* format, ...) {
    // Called from request threads too; nothing may escape into them.
    try {
        // Every dispatched call traces two lines; where nobody reads them, making
        // them would cost as much as the call itself.
        if (!platform::DebugOutputHasReceiver()) {
            return;
        }
        std::va_list arguments;
        va_start(arguments, format);
        const std::optional<std::string> formatted = FormatUtf8(format, arguments);
        va_end(arguments);
        if (!formatted) {
            return;
        }
        const WideString line = Utf8ToWide(*formatted);
        std::lock_guard<std::mutex> lock(traceMutex);
        FillTraceBuffer(line, format);
        platform::DebugOutput(traceBuffer);
    } catch (...) {
    }
}

}  // namespace Edif
