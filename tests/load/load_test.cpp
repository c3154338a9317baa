// The object under load, end to end through its exports against
// kestrove-devserver: a thousand requests started in one frame. The longest
// frame and the peak memory are printed for the reader; nothing here asserts a
// time.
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
#include "tests/load/stored_keys.h"
#include "tools/host/observation.h"

namespace reliability {
namespace {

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

// The module's own words for requests that brought no answer.
std::string WhyRequestsFailed() {
    std::string why;
    for (const std::string& line : host::ObservationLog::TraceLines()) {
        if (line.find("got no answer") != std::string::npos ||
            line.find("was not sent") != std::string::npos) {
            why += line;
        }
    }
    return why;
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
    std::vector<std::string> failedFetches;  // what came instead of a value, to tell why
    game.On(kFetchCondition, [&] {
        const std::string value = Text(game.Expression(kGetData));
        fetched[value] += 1;
        if (value.rfind("value-of-request-", 0) != 0) {
            failedFetches.push_back("success \"" + Text(game.Expression(kGetSuccess)) +
                                    "\", message \"" + Text(game.Expression(kGetMessage)) +
                                    "\", data \"" + value + "\"");
        }
    });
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
    EXPECT_EQ(failedFetches, std::vector<std::string>{}) << WhyRequestsFailed();
    EXPECT_EQ(fetched.size(), static_cast<std::size_t>(kRequests));
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(fetched[Value(i)], 1) << Value(i);
    }
    // Condition 31 came once with each of the two thousand answers.
    EXPECT_EQ(game.Generated(kAnyCondition), 2 * kRequests);

    // Finished request threads wait a while for more requests, then end and
    // are joined away from the game's frames. What stays is the object's
    // runner, which starts and joins them.
    const auto lastAnswer = std::chrono::steady_clock::now();
    std::size_t threadsAfter = LiveThreadCount();
    EXPECT_TRUE(game.RunFramesUntil([&] {
        threadsAfter = LiveThreadCount();
        return threadsAfter <= threadsBefore + 1;
    }));
    const auto gone = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - lastAnswer);
    Report("1000 fetches", game);
    std::cout << "[ figures  ] live threads: " << threadsBefore << " before, " << threadsStarted
              << " right after starting 1000 requests, " << threadsAfter << " " << gone.count()
              << " ms after the last answer" << std::endl;
    EXPECT_LE(threadsAfter, threadsBefore + 1);
}

}  // namespace
}  // namespace reliability
