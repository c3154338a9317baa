#include <io.h>
#include <windows.h>

#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <streambuf>
#include <string_view>

#include "tools/devserver/dev/console_output.h"

namespace kestrove::devserver {

namespace {

// The console behind `fd`, or nothing when it is a file or a pipe.
HANDLE ConsoleOf(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// How many bytes at the end of `text` begin a UTF-8 sequence that has not
// come whole yet.
std::size_t UnfinishedTail(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;  // a continuation byte: its lead is further back
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// Writes the UTF-8 `text` to `console` as UTF-16 (a byte that is not UTF-8
// shows as U+FFFD); false when the console refused it.
bool WriteToConsole(HANDLE console, std::string_view text) {
    if (text.empty()) {
        return true;
    }
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), units);
    DWORD wrote = 0;
    for (std::size_t written = 0; written < wide.size(); written += wrote) {
        if (!WriteConsoleW(console, wide.data() + written,
                           static_cast<DWORD>(wide.size() - written), &wrote, nullptr) ||
            wrote == 0) {
            return false;
        }
    }
    return true;
}

// A stream's buffer that writes to a console each line, and whatever a flush
// finds, as UTF-16; a UTF-8 sequence that a flush cuts waits for its rest.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        pending_ += traits_type::to_char_type(c);
        return c != '\n' || WriteOut() ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        pending_.append(text, static_cast<std::size_t>(size));
        const bool line = std::memchr(text, '\n', static_cast<std::size_t>(size)) != nullptr;
        return !line || WriteOut() ? size : 0;
    }
    int sync() override { return WriteOut() ? 0 : -1; }

private:
    bool WriteOut() {
        const std::size_t whole = pending_.size() - UnfinishedTail(pending_);
        const bool wrote = WriteToConsole(console_, std::string_view(pending_).substr(0, whole));
        pending_.erase(0, whole);
        return wrote;
    }

    const HANDLE console_;
    std::string pending_;
};

}  // namespace

bool ConsoleTakesMore(int fd) {
    // Windows cannot ask a pipe whether it has room. A pipe in its non-waiting
    // mode takes what fits and refuses the rest at once, so that a full pipe
    // drops lines rather than holding up the request. A console window or a
    // file always takes more.
    static std::once_flag nonWaiting;
    std::call_once(nonWaiting, [fd] {
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
        if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_PIPE) {
            DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
            SetNamedPipeHandleState(handle, &mode, nullptr, nullptr);
        }
    });
    return true;
}

bool WriteWhole(int fd, const std::string& text) {
    if (const HANDLE console = ConsoleOf(fd)) {
        return WriteToConsole(console, text);
    }
    // The C library's own write, in the text mode of the standard output: each
    // line ends as the program's other lines do (CR LF).
    std::size_t written = 0;
    while (written < text.size()) {
        const int wrote =
            _write(fd, text.data() + written, static_cast<unsigned int>(text.size() - written));
        if (wrote <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(wrote);
    }
    return true;
}

struct Utf8Console::Streams {
    // Each with the buffer its stream had before, given back at the end.
    struct Taken {
        std::ostream& stream;
        ConsoleBuffer buffer;
        std::streambuf* before;
    };
    std::optional<Taken> out;
    std::optional<Taken> err;
};

Utf8Console::Utf8Console() : streams_(std::make_unique<Streams>()) {
    const auto take = [](std::optional<Streams::Taken>& taken, std::ostream& stream, int fd) {
        if (const HANDLE console = ConsoleOf(fd)) {
            stream.flush();
            taken.emplace(Streams::Taken{stream, ConsoleBuffer(console), nullptr});
            taken->before = stream.rdbuf(&taken->buffer);
        }
    };
    take(streams_->out, std::cout, 1);
    take(streams_->err, std::cerr, 2);
}

Utf8Console::~Utf8Console() {
    for (std::optional<Streams::Taken>* taken : {&streams_->out, &streams_->err}) {
        if (*taken) {
            (*taken)->stream.flush();
            (*taken)->stream.rdbuf((*taken)->before);
        }
    }
}

}  // namespace kestrove::devserver
