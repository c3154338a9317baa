#include "platform/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace platform {
namespace {

bool IsConsole(DWORD standardHandle) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(standardHandle), &mode) != 0;
}

// Bytes reach the console as the program wrote them, and a character's
// bytes in one write. In text mode the C library may take the bytes for text
// of the ANSI code page and convert them before the console sees them (Wine's
// does); written as they are, the console reads them as UTF-8 and still ends a
// line at a line feed. Unbuffered, a stream may write a character's bytes one
// at a time, which the console cannot put together; a buffer as large as any
// line the program writes between two flushes keeps them whole.
void WriteWhole(std::FILE* stream) {
    constexpr std::size_t kBufferSize = 1 << 16;
    std::fflush(stream);
    _setmode(_fileno(stream), _O_BINARY);
    std::setvbuf(stream, nullptr, _IOFBF, kBufferSize);
}

}  // namespace

Utf8Console::Utf8Console() {
    const bool out = IsConsole(STD_OUTPUT_HANDLE);
    const bool err = IsConsole(STD_ERROR_HANDLE);
    if (!out && !err) {
        return;
    }
    // The code page belongs to the console, which outlives the program (a
    // Command Prompt), so it is put back when the program is done.
    const UINT previous = GetConsoleOutputCP();
    if (previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        previousCodePage_ = previous;
    }
    if (out) {
        WriteWhole(stdout);
    }
    if (err) {
        WriteWhole(stderr);
    }
}

Utf8Console::~Utf8Console() {
    if (previousCodePage_ != 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        SetConsoleOutputCP(previousCodePage_);
    }
}

}  // namespace platform
