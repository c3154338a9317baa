#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/debug_output.h"
#include "platform/observation.h"
#include "platform/observer.h"

namespace platform {

void DebugOutput(const WideChar* text) {
    // Without an observer there is no debugger output to write to.
    NotifyObserver(Observed::TraceLine, text, nullptr);
}

bool DebugOutputHasReceiver() {
    return HasObserver();
}

bool IsDebuggerAttached() {
    // A tracing process (gdb, lldb) shows up as a non-zero TracerPid.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
        }
    }
    return false;
}

void BreakIntoDebugger() {
    std::raise(SIGTRAP);
}

}  // namespace platform
