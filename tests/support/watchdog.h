// A guard for a test that, on a faulty build, would hang rather than fail (a
// deadlock, a thread blocked for good): once `guard` has passed without the
// watchdog being destroyed, it names what hung on standard error and ends the
// process, so that the run reports a failure instead of waiting for CTest's
// time-out. The guard only keeps a broken run from hanging; it measures nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace test_support {

class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds guard);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace test_support
