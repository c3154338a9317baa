// The object under load, end to end through its exports against
// kestrove-devserver: a thousand requests started in one frame, and the
// instance destroyed while a hundred are in flight. The longest frame and the
// peak memory are printed for the reader; nothing here asserts a time.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/faults/local_service.h"
#include "tests/faults/module_game.h"
#include "tests/load/process_figures.h"

namespace reliability {
namespace {

// Actions and conditions of the game's data store.
constexpr int kFetchGameData = 20;
constexpr int kSetGameData = 23;
constexpr int kFetchCondition = 13;
constexpr int kSetCondition = 16;
constexpr int kAnyCondition = 31;
constexpr int kGetData = 42;
constexpr int kGetSuccess = 2;

std::string Key(int i) {
    return "load-" + std::to_string(i);
}
// A value that names its request, so that an answer given to the wrong
// request shows.
std::string Value(int i) {
    return "value-of-request-" + std::to_string(i);
}
WideString Wide(const std::string& ascii) {
    return WideString(ascii.begin(), ascii.end());
}

// The keys of the data-store requests the service has seen, each with how
// often it came.
std::map<std::string, int> KeysSeen(LocalService& service, const std::string& path) {
    std::map<std::string, int> seen;
    const nlohmann::json requests = service.Requests();
    for (const auto& request : requests["requests"]) {
        const std::string target = request["target"].get<std::string>();
        if (target.rfind(path + "?", 0) != 0) {
            continue;
        }
        const std::size_t at = target.find("&key=");
        const std::size_t end = target.find('&', at + 1);
        seen[target.substr(at + 5, end - at - 5)] += 1;
    }
    return seen;
}

// Printed for the reader, and kept in the test report (--gtest_output=xml).
void Report(const std::string& what, const ModuleGame& game) {
    const double longestFrameMs =
        std::chrono::duration_cast<std::chrono::microseconds>(game.LongestFrame()).count() / 1000.0;
    const std::size_t peakMb = PeakResidentKilobytes() / 1024;
    std::cout << "[ figures  ] " << what << ": longest frame " << longestFrameMs << " ms over "
              << game.Frames() << " frames; peak resident memory " << peakMb << " MB; live threads "
              << LiveThreadCount() << std::endl;
    testing::Test::RecordProperty(what + ": longest frame (ms)", std::to_string(longestFrameMs));
    testing::Test::RecordProperty(what + ": peak resident memory (MB)", std::to_string(peakMb));
}

TEST(Load, AThousandRequestsInOneFrameEachGetTheirOwnAnswer) {
    constexpr int kRequests = 1000;
    RaiseOpenFileLimit();
    LocalService service;
    ModuleGame game;
    const std::size_t threadsBefore = LiveThreadCount();

    // First a thousand stores, each under a key of its own...
    int stored = 0;
    int storedWithSuccess = 0;
    game.On(kSetCondition, [&] {
        ++stored;
        storedWithSuccess += Text(game.Expression(kGetSuccess)) == "true";
    });
    std::size_t threadsStarted = 0;
    game.Frame([&] {
        for (int i = 0; i < kRequests; ++i) {
            game.Action(kSetGameData, {Wide(Key(i)), Wide(Value(i))});
        }
        threadsStarted = LiveThreadCount();
    });
    ASSERT_TRUE(game.RunFramesUntil([&] { return stored == kRequests; }))
        << stored << " of " << kRequests << " stores answered";
    game.RunFramesFor(std::chrono::milliseconds(200));
    EXPECT_EQ(stored, kRequests);
    EXPECT_EQ(game.Generated(kSetCondition), kRequests);
    EXPECT_EQ(storedWithSuccess, kRequests);
    Report("1000 stores", game);

    // ...then a thousand fetches: each answer's value names the request it
    // belongs to, so every value must come exactly once.
    std::map<std::string, int> fetched;
    game.On(kFetchCondition, [&] { fetched[Text(game.Expression(kGetData))] += 1; });
    game.Frame([&] {
        for (int i = 0; i < kRequests; ++i) {
            game.Action(kFetchGameData, {Wide(Key(i))});
        }
    });
    int answered = 0;
    ASSERT_TRUE(game.RunFramesUntil([&] {
        answered = game.Generated(kFetchCondition);
        return answered == kRequests;
    })) << answered
        << " of " << kRequests << " fetches answered";
    game.RunFramesFor(std::chrono::milliseconds(200));
    EXPECT_EQ(game.Generated(kFetchCondition), kRequests);
    EXPECT_EQ(fetched.size(), static_cast<std::size_t>(kRequests));
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(fetched[Value(i)], 1) << Value(i);
    }
    // Condition 31 came once with each of the two thousand answers.
    EXPECT_EQ(game.Generated(kAnyCondition), 2 * kRequests);

    // Finished request threads are joined by the frames that follow.
    game.RunFramesFor(std::chrono::milliseconds(100));
    const std::size_t threadsAfter = LiveThreadCount();
    Report("1000 fetches", game);
    std::cout << "[ figures  ] live threads: " << threadsBefore << " before, " << threadsStarted
              << " right after starting 1000 requests, " << threadsAfter << " afterwards"
              << std::endl;
    EXPECT_LE(threadsAfter, threadsBefore + 2);
}

TEST(Load, DestroyingTheObjectWaitsForTheRequestsInFlight) {
    constexpr int kRequests = 100;
    const std::string setPath = "/api/game/v1_2/data-store/set/";
    RaiseOpenFileLimit();
    LocalService service;
    ModuleGame game;

    // Held by the service, so that the destruction meets them in flight. Its 64
    // workers take them in two rounds, which together stay well below the
    // client's 5-second read time-out, so each one is answered. No frame runs,
    // so nothing may be delivered.
    service.QueueFault({{"count", kRequests}, {"delay_ms", 1500}});
    for (int i = 0; i < kRequests; ++i) {
        game.Action(kSetGameData, {Wide(Key(i)), Wide(Value(i))});
    }
    ASSERT_TRUE(service.WaitUntilFaultsTaken());
    const std::size_t answeredBefore = KeysSeen(service, setPath).size();
    game.DestroyInstance();
    std::cout << "[ figures  ] " << kRequests - answeredBefore
              << " requests were in flight when the object was destroyed" << std::endl;

    // Every request finished before DestroyRunObject returned: the service
    // logs each one before it answers, and each thread waited for its answer.
    EXPECT_EQ(game.GeneratedTotal(), 0u);
    const std::map<std::string, int> seen = KeysSeen(service, setPath);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRequests));
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(seen.count(Key(i)), 1u) << Key(i);
    }
}

TEST(Load, DestroyingTheObjectInTheFrameThatStartedTheRequestsLosesNone) {
    constexpr int kRequests = 100;
    RaiseOpenFileLimit();
    LocalService service;
    ModuleGame game;

    for (int i = 0; i < kRequests; ++i) {
        game.Action(kSetGameData, {Wide(Key(i)), Wide(Value(i))});
    }
    game.DestroyInstance();

    EXPECT_EQ(game.GeneratedTotal(), 0u);
    const std::map<std::string, int> seen = KeysSeen(service, "/api/game/v1_2/data-store/set/");
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRequests));
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(seen.count(Key(i)), 1u) << Key(i);
    }
}

}  // namespace
}  // namespace reliability
