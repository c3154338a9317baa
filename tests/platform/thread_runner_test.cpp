// The runner's thread that waits awake for more work after finishing some:
// work handed over meanwhile, however much, still all starts at once, and the
// runner still ends promptly.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/thread_runner.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kStack = 256 * 1024;
constexpr auto kBound = std::chrono::seconds(10);

// Counts the pieces of work that started; each waits until all of them have.
class StartGate {
public:
    explicit StartGate(int expected) : expected(expected) {}
    void Arrive() {
        std::unique_lock lock(mutex);
        ++started;
        changed.notify_all();
        if (changed.wait_for(lock, kBound, [this] { return started >= expected; })) {
            ++metAll;
        }
    }
    bool AllStarted() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kBound, [this] { return started >= expected; });
    }
    int MetAll() {
        std::lock_guard lock(mutex);
        return metAll;
    }

private:
    const int expected;
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    int metAll = 0;
};

void RunAndWait(platform::ThreadRunner& runner) {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    ASSERT_TRUE(runner
                    .Run(
                        [&] {
                            std::lock_guard lock(mutex);
                            done = true;
                            changed.notify_all();
                        },
                        nullptr)
                    .ok());
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, kBound, [&] { return done; }));
}

TEST(ThreadRunnerAwake, ABurstHandedToAThreadWaitingAwakeAllStartsAtOnce) {
    constexpr int kBurst = 8;
    for (int round = 0; round < 3; ++round) {
        platform::ThreadRunner runner(kStack, std::chrono::seconds(5), std::chrono::seconds(2));
        // The thread of the first piece now waits awake for the next.
        RunAndWait(runner);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        StartGate gate(kBurst);
        for (int n = 0; n < kBurst; ++n) {
            ASSERT_TRUE(runner.Run([&gate] { gate.Arrive(); }, nullptr).ok());
        }
        // Before Finish(), which would start what had not started.
        EXPECT_TRUE(gate.AllStarted()) << "round " << round;
        runner.Finish();
        EXPECT_EQ(gate.MetAll(), kBurst) << "round " << round;
    }
}

TEST(ThreadRunnerAwake, FinishDoesNotWaitForAThreadWaitingAwake) {
    platform::ThreadRunner runner(kStack, std::chrono::hours(1), std::chrono::hours(1));
    RunAndWait(runner);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = Clock::now();
    runner.Finish();
    EXPECT_LT(Clock::now() - start, kBound);
    EXPECT_EQ(runner.ThreadCount(), 0u);
}

}  // namespace
