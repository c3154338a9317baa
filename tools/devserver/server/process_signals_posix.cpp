#include <pthread.h>
#include <signal.h>

#include "tools/devserver/server/process_signals.h"

namespace kestrove::devserver {

struct ProcessSignals::System {
    sigset_t stopSignals;
    std::atomic<bool> ending = false;
};

ProcessSignals::ProcessSignals() : system_(std::make_unique<System>()) {
    // A console whose reader went away (a closed pipe) is no reason to stop serving.
    signal(SIGPIPE, SIG_IGN);
    sigemptyset(&system_->stopSignals);
    sigaddset(&system_->stopSignals, SIGINT);
    sigaddset(&system_->stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &system_->stopSignals, nullptr);
}

ProcessSignals::~ProcessSignals() {
    EndWatch();
}

void ProcessSignals::Watch(std::function<void()> stop) {
    watcher_ = std::thread([this, stop = std::move(stop)] {
        int signal = 0;
        sigwait(&system_->stopSignals, &signal);
        if (!system_->ending) {
            requested_ = true;
            stop();
        }
    });
}

bool ProcessSignals::EndWatch() {
    if (watcher_.joinable()) {
        if (!requested_) {
            // Serving ended on its own; wake the watch so that it can be joined.
            system_->ending = true;
            pthread_kill(watcher_.native_handle(), SIGTERM);
        }
        watcher_.join();
    }
    return requested_;
}

}  // namespace kestrove::devserver
