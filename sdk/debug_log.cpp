// Trace lines. Every dispatched call writes two, and on Windows they are always
// made, so a line is built straight in the one shared buffer: nothing is
// allocated for it, on any thread.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string_view>

#include "platform/debug_output.h"
#include "platform/text_conversion.h"
#include "sdk/diagnostics.h"

namespace Edif {
namespace {

constexpr std::size_t kTraceBufferSize = 2048;
constexpr std::size_t kLongestLine = kTraceBufferSize - 1;
constexpr std::size_t kMarkerStart = 2030;
constexpr WideChar kTruncationMarker[] = WIDE("... [truncated]");
constexpr std::size_t kMarkerLength = std::size(kTruncationMarker) - 1;
// A line that fits the trace buffer takes at most three UTF-8 bytes per
// character, so a line formatted into this many bytes either fits whole or is
// known to need the cut, with more than enough bytes for its kept start.
constexpr std::size_t kFormatBufferSize = 3 * kTraceBufferSize;

// One buffer for the whole module, and the bytes a formatted line is made in
// before it is widened into it; the mutex keeps each line whole while request
// threads and the main thread trace at once.
std::mutex traceMutex;
WideChar traceBuffer[kTraceBufferSize];
char formatBuffer[kFormatBufferSize];

bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where a piece of `utf8` of at most `longest` bytes may end without cutting
// a character: before a byte that starts one, or after three continuation
// bytes, which is as many as any character has.
std::size_t PieceEnd(std::string_view utf8, std::size_t longest) {
    if (longest >= utf8.size()) {
        return utf8.size();
    }
    for (std::size_t end = longest; end + 3 >= longest && end > 0; --end) {
        if (!IsContinuationByte(utf8[end])) {
            return end;
        }
    }
    return longest;
}

// Widens the start of a line too long for the buffer: piece by piece, each
// small enough to fit what is left (a byte never gives more than one
// character) and ending between characters, so the result is the start of
// what widening the whole line would give. Returns the characters written.
std::size_t WidenStart(std::string_view utf8) {
    std::size_t written = 0;
    while (written < kMarkerStart && !utf8.empty()) {
        const std::size_t end = PieceEnd(utf8, kLongestLine - written);
        const std::optional<std::size_t> units = platform::Utf8ToWideInto(
            utf8.substr(0, end), traceBuffer + written, kLongestLine - written);
        if (!units) {
            break;
        }
        written += *units;
        utf8.remove_prefix(end);
    }
    return written;
}

// Ends a cut line: the marker after its first kMarkerStart characters, then
// the line ending its format asked for.
void MarkTruncated(std::size_t written, std::string_view format) {
    std::size_t end = std::min(written, kMarkerStart);
    std::copy(kTruncationMarker, kTruncationMarker + kMarkerLength, traceBuffer + end);
    end += kMarkerLength;
    if (format.size() >= 2 && format[format.size() - 2] == '\r') {
        traceBuffer[end++] = '\r';
        traceBuffer[end++] = '\n';
    } else if (!format.empty() && format.back() == '\n') {
        traceBuffer[end++] = '\n';
    }
    traceBuffer[end] = 0;
}

// Widens the formatted bytes into the trace buffer, cutting the line when it
// is too long. `complete` is false when the bytes are only the line's start.
void Widen(std::string_view utf8, bool complete, std::string_view format) {
    if (complete) {
        if (const std::optional<std::size_t> units =
                platform::Utf8ToWideInto(utf8, traceBuffer, kLongestLine)) {
            traceBuffer[*units] = 0;
            return;
        }
    }
    MarkTruncated(WidenStart(utf8), format);
}

// Copies ASCII `text` to `cursor`; false when it did not fit before `end`.
bool WriteAscii(std::string_view text, WideChar*& cursor, const WideChar* end) {
    for (const char c : text) {
        if (cursor == end) {
            return false;
        }
        *cursor++ = static_cast<WideChar>(static_cast<unsigned char>(c));
    }
    return true;
}

// Writes `number` in decimal at `cursor`; false when it did not fit before `end`.
bool WriteDecimal(long long number, WideChar*& cursor, const WideChar* end) {
    char digits[24];
    char* first = std::end(digits);
    unsigned long long magnitude =
        number < 0 ? 0ull - static_cast<unsigned long long>(number) : number;
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) {
        *--first = '-';
    }
    return WriteAscii(std::string_view(first, std::end(digits) - first), cursor, end);
}

}  // namespace

bool TraceLinesWanted() {
    return platform::DebugOutputHasReceiver();
}

void DebugLog(int /*level*/, const char* format, ...) {
    // Called from request threads too; nothing may escape into them.
    try {
        // Where nobody reads them, making the lines would cost as much as the
        // calls they trace.
        if (format == nullptr || !TraceLinesWanted()) {
            return;
        }
        std::lock_guard<std::mutex> lock(traceMutex);
        std::va_list arguments;
        va_start(arguments, format);
        const int length = std::vsnprintf(formatBuffer, sizeof formatBuffer, format, arguments);
        va_end(arguments);
        if (length < 0) {
            return;
        }
        const bool complete = static_cast<std::size_t>(length) < sizeof formatBuffer;
        const std::size_t bytes =
            complete ? static_cast<std::size_t>(length) : sizeof formatBuffer - 1;
        Widen(std::string_view(formatBuffer, bytes), complete, format);
        platform::DebugOutput(traceBuffer);
    } catch (...) {
    }
}

void TraceLine(std::initializer_list<TracePiece> pieces) {
    try {
        std::lock_guard<std::mutex> lock(traceMutex);
        WideChar* cursor = traceBuffer;
        const WideChar* const end = traceBuffer + kLongestLine;
        bool whole = true;
        for (const TracePiece& piece : pieces) {
            whole = piece.text != nullptr ? WriteAscii(piece.text, cursor, end)
                                          : WriteDecimal(piece.number, cursor, end);
            if (!whole) {
                break;
            }
        }
        if (whole) {
            *cursor = 0;
        } else {
            const TracePiece& last = *(pieces.end() - 1);
            MarkTruncated(kMarkerStart, last.text != nullptr ? last.text : "");
        }
        platform::DebugOutput(traceBuffer);
    } catch (...) {
    }
}

}  // namespace Edif
