#include <io.h>
#include <windows.h>

#include <mutex>

#include "tools/devserver/dev/console_output.h"

namespace kestrove::devserver {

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

}  // namespace kestrove::devserver
