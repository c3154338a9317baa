// The one seam between the module and the operating system. The Windows
// implementation makes the real calls; the POSIX one stands in for them so the
// module can be built, tested and fuzzed natively.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace platform {

// --- Observation -----------------------------------------------------------
// A host program (the stand-in runtime) may watch the module's trace lines and
// message boxes. In a process whose executable exports the C function
// `KestroveHostObserve`, that function is found at first use; tests linking the
// module's code directly may install an observer with SetObserver, which wins
// over the host's until it is set back to null. Observers may be called from
// any thread and receive texts valid only during the call.
enum class Observed : int { TraceLine = 0, MessageBox = 1 };
// For TraceLine `first` is the line and `second` is empty; for MessageBox
// `first` is the caption and `second` the text.
using ObserverFn = void (*)(int kind, const WideChar* first, const WideChar* second);
void SetObserver(ObserverFn observer);

// --- Diagnostics output ------------------------------------------------------
// Shows a modal message box (POSIX: one line "box: CAPTION: TEXT" on standard
// error, result 1). `owner` is the owning window handle, `icon` the style bits.
int ShowMessageBox(void* owner, const WideString& text, const WideString& caption, unsigned icon);
// Writes to the debugger output (POSIX: only to the observer).
void DebugOutput(const WideChar* text);
// Whether DebugOutput reaches anyone, so that a caller can skip making a line
// nobody reads (POSIX: only when there is an observer; Windows: always, since a
// debugger or a system-wide listener may attach at any moment).
bool DebugOutputHasReceiver();
bool IsDebuggerAttached();
void BreakIntoDebugger();

// --- Text conversions ----------------------------------------------------------
// Invalid UTF-8 becomes U+FFFD per bad sequence, as the system converter does.
WideString Utf8ToWide(std::string_view utf8);
// The same conversion written into `out` when all of it fits in `capacity`
// units: the number written. Nothing when it does not fit; `out` then holds no
// defined text. For callers that must not allocate (trace lines).
std::optional<std::size_t> Utf8ToWideInto(std::string_view utf8, WideChar* out,
                                          std::size_t capacity);
std::string WideToUtf8(WideStringView wide);
// The system ANSI code page (POSIX: Windows-1252). A character it cannot
// represent becomes '?' and clears *lossless.
std::string WideToAnsi(WideStringView wide, bool* lossless);

// --- Process, module and files --------------------------------------------------
// Full path of this module (the .mfx), as the loader knows it.
WideString ModulePath();
// Full path of the process's executable; the long form when the system gives one.
WideString ExecutablePath();
// The process's command line as one text.
WideString CommandLine();
std::uint32_t CurrentThreadId();
// True when `path` names an existing file that is not a directory.
bool IsExistingFile(const WideString& path);
// Opens a file by wide path; mode as for fopen ("rb", "r"). Shares read and write.
std::FILE* OpenFile(const WideString& path, const char* mode);
// Reads the regular file at `path` from its start, handing each piece read to
// `take` until the file ends or `take` returns false. The file is opened for
// reading only, shared for reading and writing, and without waiting for
// anything (a FIFO without a writer), and what was opened is checked to be a
// regular file before anything is read: a FIFO, a device or a directory is
// refused. A failure after some pieces were taken means those were not the
// whole file.
enum class FileRead { Done, CannotOpen, NotARegularFile, ReadFailed };
FileRead ReadRegularFile(const WideString& path, const std::function<bool(std::string_view)>& take);

// --- Threads -----------------------------------------------------------------------
// A started thread, joined exactly once.
using ThreadHandle = std::uintptr_t;
using ThreadBody = void (*)(void* argument);
// Starts `body(argument)` on a new thread whose stack reserves `stackBytes` of
// address space (POSIX: at least the system's smallest stack). False, with
// nothing started and the system's reason in `error`, when it cannot start.
bool StartThread(std::size_t stackBytes, ThreadBody body, void* argument, ThreadHandle* thread,
                 std::string* error);
// Waits for a thread that StartThread started to end, and releases it.
void JoinThread(ThreadHandle thread);
// Tests replace how StartThread starts a thread (to make it fail, or to watch
// the stack a thread uses); null gives back the system's own. A replacement's
// thread must be one JoinThread can join.
using ThreadStarter = bool (*)(std::size_t stackBytes, ThreadBody body, void* argument,
                               ThreadHandle* thread, std::string* error);
void SetThreadStarter(ThreadStarter starter);
// The system's own start, for a replacement that passes a start on.
bool StartSystemThread(std::size_t stackBytes, ThreadBody body, void* argument,
                       ThreadHandle* thread, std::string* error);

// --- Resources -------------------------------------------------------------------
// Bytes of this module's resource of the given type and number, or false.
bool LoadModuleResource(const char* type, int number, std::string* bytes);
// String resource `id` of the executable file at `path`, loaded as a data file
// without resolving references; at most `maxChars` characters.
bool LoadFileStringResource(const WideString& path, unsigned id, std::size_t maxChars,
                            WideString* text);

}  // namespace platform

#ifndef _WIN32
// The POSIX stand-in for the module's resources: the build embeds them in the
// module and defines this table (weak, so code without it links too).
struct EmbeddedResource {
    const char* type;
    int number;
    const unsigned char* data;
    std::size_t size;
};
extern "C" const EmbeddedResource kestroveEmbeddedResources[] __attribute__((weak));
extern "C" const std::size_t kestroveEmbeddedResourceCount __attribute__((weak));
#endif
