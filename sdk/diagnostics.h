// Error boxes, trace lines and text conversions of the framework.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace Edif {

// Trace levels: every level is written.
constexpr int kLogTrace = 2;
constexpr int kLogWarning = 6;

// Shows a modal error box owned by the runtime's main window, captioned
// `title` + " - KestroveGameAPI". `format` is printf-style UTF-8; %s takes UTF-8
// text. Returns the box's result (2 when the message could not be formatted).
int ErrorBox(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes one trace line to the debugger output (at most 2047 characters, with a
// truncation marker). Callable from any thread; lines are never torn. Nothing
// is allocated: the line is formatted straight into the one trace buffer.
void DebugLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Whether trace lines reach anyone. Where none can (POSIX without an
// observer) nothing is formatted; a caller that traces often asks once.
bool TraceLinesWanted();

// One piece of a trace line written without printf: ASCII text, or an integer
// in decimal.
struct TracePiece {
    TracePiece(const char* text) : text(text) {}
    TracePiece(long long number) : number(number) {}
    TracePiece(long number) : number(number) {}
    TracePiece(int number) : number(number) {}

    const char* text = nullptr;  // null for a number
    long long number = 0;
};
// Writes the pieces as one trace line, as DebugLog writes a line formatted
// from the same text, but at a fraction of printf's cost: the lines every
// dispatched call writes. Writes even when TraceLinesWanted() is false; the
// caller asks first.
void TraceLine(std::initializer_list<TracePiece> pieces);

WideString Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(WideStringView wide);
// Text in the system ANSI code page; *lossless tells whether every character
// could be represented (count 0 gives an empty text and sets it).
std::string WideToAnsi(WideStringView wide, bool* lossless = nullptr);

// Number of the event the runtime is running, or -1 (also on any thread other
// than the main thread). `runHeader` may be null.
int GetCurrentFusionEventNum(const void* runHeader);

// The running application's path, computed once. Option bit 0: the directory
// only; bit 1: the test player's own path (when running in the test player).
WideStringView RunningApplicationPath(unsigned options = 0);
constexpr unsigned kPathDirectoryOnly = 1;
constexpr unsigned kPathTestPlayer = 2;

// Resets the cached application path (tests of the test-player case only).
void ResetRunningApplicationPathForTest();

}  // namespace Edif

// The standard library's handler for invalid parameters, installed by Initialize.
extern "C" void DarkEdif_Invalid_Parameter(const wchar_t* expression, const wchar_t* function,
                                           const wchar_t* file, unsigned line,
                                           std::uintptr_t reserved);
