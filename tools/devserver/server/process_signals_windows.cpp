#include <windows.h>

#include "tools/devserver/server/process_signals.h"

namespace kestrove::devserver {

namespace {

// A console control handler has no argument of its own: the one watch of the
// program is found here. Both events are manual-reset, made before the
// handler is installed and never closed while it is.
HANDLE stopRequested = nullptr;
HANDLE stopFinished = nullptr;

// How long a closing console window waits for the store's last answers;
// Windows ends the process itself 5 s after it asked.
constexpr DWORD kClosingWaitMs = 4000;

BOOL WINAPI OnConsoleControl(DWORD event) {
    SetEvent(stopRequested);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The process ends when this handler returns: first let serving end.
        WaitForSingleObject(stopFinished, kClosingWaitMs);
    }
    return TRUE;
}

}  // namespace

struct ProcessSignals::System {
    HANDLE endWatch = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

ProcessSignals::ProcessSignals() : system_(std::make_unique<System>()) {
    stopRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    stopFinished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

ProcessSignals::~ProcessSignals() {
    EndWatch();
    SetEvent(stopFinished);
}

void ProcessSignals::Watch(std::function<void()> stop) {
    watcher_ = std::thread([this, stop = std::move(stop)] {
        const HANDLE events[] = {stopRequested, system_->endWatch};
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0) {
            requested_ = true;
            stop();
        }
    });
}

bool ProcessSignals::EndWatch() {
    if (watcher_.joinable()) {
        SetEvent(system_->endWatch);
        watcher_.join();
    }
    return requested_;
}

}  // namespace kestrove::devserver
