// Destroying the object while its requests are in flight, end to end through
// its exports against kestrove-devserver: from the game's frame, and from
// inside one of the object's own events while it delivers answers (a runtime
// may destroy an object there at once). Every request in flight still reaches
// the service and ends, nothing is delivered to the destroyed object, and
// nothing reaches a second instance that lives on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/local_service.h"
#include "tests/faults/module_game.h"
#include "tests/load/process_figures.h"
#include "tests/load/stored_keys.h"
#include "tests/support/watchdog.h"

namespace reliability {
namespace {

// A destruction that joins a deadlocked thread never returns; the watchdog
// turns that into a failure.
constexpr auto kHangGuard = std::chrono::seconds(120);

void StartStores(ModuleGame& game, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        game.Action(kSetGameData, {Wide(Key(i)), Wide(Value(i))});
    }
}

// Every one of `count` stores reached the service, each exactly once.
void ExpectEachStoreSeenOnce(LocalService& service, int count) {
    const std::map<std::string, int> seen = KeysSeen(service, kSetPath);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(seen.count(Key(i)) != 0 ? seen.at(Key(i)) : 0, 1) << Key(i);
    }
}

// A second instance of the same game, created before the requests start: it
// sends nothing, so any condition it generates would be an answer of the
// destroyed instance that went astray.
class SecondInstance {
public:
    explicit SecondInstance(ModuleGame& game)
        : game_(game), object_(game.module().CreateInstance("1", "demo-private-key")) {}
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) {
            game_.module().HandleFrame(object_);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::vector<int> Generated() const { return game_.runtime().GeneratedFor(object_); }

private:
    ModuleGame& game_;
    fusion::ObjectRecord* object_;
};

TEST(Destruction, FromTheFrameWaitsForTheRequestsInFlight) {
    constexpr int kRequests = 100;
    RaiseOpenFileLimit();
    LocalService service;
    ModuleGame game;
    SecondInstance other(game);

    // Held by the service, so that the destruction meets them in flight. Its 64
    // workers take them in two rounds, which together stay well below the
    // client's 5-second read time-out, so each one is answered.
    service.QueueFault({{"count", kRequests}, {"delay_ms", 1500}});
    StartStores(game, 0, kRequests);
    ASSERT_TRUE(service.WaitUntilFaultsTaken());
    const std::size_t answeredBefore = KeysSeen(service, kSetPath).size();
    {
        test_support::Watchdog watchdog("destroying the object", kHangGuard);
        game.DestroyInstance();
    }
    std::cout << "[ figures  ] " << kRequests - answeredBefore
              << " requests were in flight when the object was destroyed" << std::endl;
    EXPECT_GT(kRequests - answeredBefore, 0u) << "the destruction met no request in flight";

    // Every request finished before DestroyRunObject returned: the service
    // logs each one before it answers, and each thread waited for its answer.
    ExpectEachStoreSeenOnce(service, kRequests);
    other.RunFrames(20);
    EXPECT_TRUE(game.runtime().generated().empty());
    EXPECT_TRUE(game.runtime().generatedAfterDestruction().empty());
    EXPECT_TRUE(other.Generated().empty());
}

TEST(Destruction, InTheFrameThatStartedTheRequestsLosesNone) {
    constexpr int kRequests = 100;
    RaiseOpenFileLimit();
    LocalService service;
    ModuleGame game;
    SecondInstance other(game);

    // A short hold, so that none has been answered when the object goes.
    service.QueueFault({{"count", kRequests}, {"delay_ms", 300}});
    StartStores(game, 0, kRequests);
    const std::size_t answeredBefore = KeysSeen(service, kSetPath).size();
    {
        test_support::Watchdog watchdog("destroying the object", kHangGuard);
        game.DestroyInstance();
    }
    EXPECT_LT(answeredBefore, static_cast<std::size_t>(kRequests))
        << "the destruction met no request in flight";

    ExpectEachStoreSeenOnce(service, kRequests);
    other.RunFrames(20);
    EXPECT_TRUE(game.runtime().generated().empty());
    EXPECT_TRUE(game.runtime().generatedAfterDestruction().empty());
    EXPECT_TRUE(other.Generated().empty());
}

// The first answer's event destroys the object while delivery holds more
// answers of the same frame, and, in the second case, while further requests
// are held by the service: their threads post their answers while the
// destruction waits for them.
class DestroyedByItsOwnEvent : public testing::TestWithParam<bool> {};

TEST_P(DestroyedByItsOwnEvent, DeliversNothingMoreAndEveryRequestStillEnds) {
    const bool requestsInFlight = GetParam();
    constexpr int kAnswered = 3;
    constexpr int kHeld = 5;
    LocalService service;
    ModuleGame game;
    SecondInstance other(game);
    const fusion::ObjectRecord* destroyed = game.object();

    int events = 0;
    game.On(kSetCondition, [&] {
        ++events;
        if (game.HasInstance()) {
            game.DestroyInstance();
        }
    });
    // Answered, and queued in the object, before the frame that delivers them.
    StartStores(game, 0, kAnswered);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (KeysSeen(service, kSetPath).size() < kAnswered &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int total = kAnswered;
    if (requestsInFlight) {
        service.QueueFault({{"count", kHeld}, {"delay_ms", 1000}});
        StartStores(game, kAnswered, kHeld);
        ASSERT_TRUE(service.WaitUntilFaultsTaken());
        total += kHeld;
    }
    const std::size_t answeredBefore = KeysSeen(service, kSetPath).size();
    {
        test_support::Watchdog watchdog("a frame whose event destroys the object", kHangGuard);
        game.HandleFrame();
    }
    ASSERT_FALSE(game.HasInstance());
    if (requestsInFlight) {
        EXPECT_LT(answeredBefore, static_cast<std::size_t>(total))
            << "the destruction met no request in flight";
    }

    // One answer was delivered, and its event ended the object.
    EXPECT_EQ(events, 1);
    EXPECT_EQ(game.runtime().GeneratedFor(destroyed),
              (std::vector<int>{kSetCondition, kAnyCondition}));
    EXPECT_TRUE(game.runtime().generatedAfterDestruction().empty());
    ExpectEachStoreSeenOnce(service, total);
    other.RunFrames(20);
    EXPECT_TRUE(other.Generated().empty());
    EXPECT_TRUE(game.runtime().generatedAfterDestruction().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DestroyedByItsOwnEvent, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithRequestsInFlight" : "WithAnswersQueued";
                         });

}  // namespace
}  // namespace reliability
