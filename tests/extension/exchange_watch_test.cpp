// The watch's one thread between exchanges: it waits a while for the next one
// while an object exists, keeps every deadline meanwhile, and is gone with the
// last object.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "extension/exchange_watch.h"

namespace {

using Clock = ExchangeWatch::Clock;
constexpr auto kFar = std::chrono::hours(1);

// Tells when a watch's stop function ran.
class StopSignal {
public:
    ExchangeWatch::StopFunction Function() {
        return [this] {
            std::lock_guard lock(mutex);
            stopped = true;
            changed.notify_all();
        };
    }
    bool WaitFor(std::chrono::milliseconds bound) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, bound, [this] { return stopped; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;
};

void WatchAndFinish(Clock::duration deadline, ExchangeGroup* group) {
    ExchangeWatch watch(
        Clock::now() + deadline, [] {}, group);
    EXPECT_FALSE(watch.Finish());
}

TEST(ExchangeWatchBetweenExchanges, AnExchangeWatchedWhileTheThreadWaitsStopsAtItsDeadline) {
    ExchangeGroup group;
    // The first exchange ends before its deadline, which the thread was
    // waiting for; the thread then waits for the next exchange instead (the
    // pauses let it reach each wait).
    {
        ExchangeWatch first(
            Clock::now() + std::chrono::milliseconds(200), [] {}, &group);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(first.Finish());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(ExchangeWatch::ThreadRunning());

    StopSignal signal;
    ExchangeWatch second(Clock::now() + std::chrono::milliseconds(300), signal.Function(), &group);
    // Long before the idle thread would look again of its own accord.
    EXPECT_TRUE(signal.WaitFor(kWatchLinger / 2));
    EXPECT_EQ(second.Finish(), platform::Failure::Code::DeadlineExceeded);
}

TEST(ExchangeWatchBetweenExchanges, TheThreadWaitsForTheNextExchangeOnlyWhileAGroupExists) {
    {
        ExchangeGroup group;
        WatchAndFinish(kFar, &group);
        EXPECT_TRUE(ExchangeWatch::ThreadRunning());
        WatchAndFinish(kFar, &group);
        EXPECT_TRUE(ExchangeWatch::ThreadRunning());
    }
    EXPECT_FALSE(ExchangeWatch::ThreadRunning());

    WatchAndFinish(kFar, nullptr);
    EXPECT_FALSE(ExchangeWatch::ThreadRunning());
}

TEST(ExchangeWatchBetweenExchanges, AnIdleThreadEndsByItselfAndTheNextExchangeStartsAnother) {
    ExchangeGroup group;
    WatchAndFinish(kFar, &group);
    const auto until = Clock::now() + 5 * kWatchLinger;
    while (ExchangeWatch::ThreadRunning() && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(ExchangeWatch::ThreadRunning());

    StopSignal signal;
    ExchangeWatch next(Clock::now() + std::chrono::milliseconds(50), signal.Function(), &group);
    EXPECT_TRUE(ExchangeWatch::ThreadRunning());
    EXPECT_TRUE(signal.WaitFor(kWatchLinger));
    EXPECT_EQ(next.Finish(), platform::Failure::Code::DeadlineExceeded);
}

}  // namespace
