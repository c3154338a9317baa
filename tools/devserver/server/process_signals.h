// What the operating system asks of the running program: to stop (Ctrl+C, a
// termination request, a closed console window), which ends serving cleanly
// with the answers in progress finished.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace kestrove::devserver {

class ProcessSignals {
public:
    // Before any other thread starts: on POSIX, every thread started after it
    // inherits the blocked stop signals, so that only the watch receives them.
    ProcessSignals();
    ~ProcessSignals();
    ProcessSignals(const ProcessSignals&) = delete;
    ProcessSignals& operator=(const ProcessSignals&) = delete;

    // Watches on a thread of its own; the first stop request calls `stop` there.
    void Watch(std::function<void()> stop);
    // Ends the watch; whether a stop was requested.
    bool EndWatch();

private:
    struct System;  // the operating system's own state of the watch
    std::unique_ptr<System> system_;
    std::thread watcher_;
    std::atomic<bool> requested_ = false;
};

}  // namespace kestrove::devserver
