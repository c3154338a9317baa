/*
 * Runs the guard on a thread of its own, which sleeps on a condition variable until the destructor
 * sets the flag and wakes it, or else ends the process with exit code 3.
 */
#include "tests/support/watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace test_support {

Watchdog::Watchdog(std::string what, std::chrono::seconds guard)
    : thread_([this, what = std::move(what), guard] {
          std::unique_lock lock(mutex_);
          if (!released_.wait_for(lock, guard, [this] { return done_; })) {
              std::fprintf(stderr, "watchdog: %s did not end within %lld s; the test hung\n",
                           what.c_str(), static_cast<long long>(guard.count()));
              std::fflush(stderr);
              std::_Exit(3);
          }
      }) {}

Watchdog::~Watchdog() {
    {
        // Held just for the write: the waiting thread must get the mutex back before it can finish
        // and be joined.
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    released_.notify_all();
    thread_.join();
}

}  // namespace test_support
