// What a request costs in descriptors, end to end through the module's exports
// against kestrove-devserver: a game whose process holds many files open still
// gets its answers, and each request in flight holds one descriptor, its
// socket.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>

#include "tests/faults/local_service.h"
#include "tests/faults/module_game.h"
#include "tests/load/process_figures.h"
#include "tests/load/stored_keys.h"
#include "tests/support/held_sockets.h"

namespace reliability {
namespace {

constexpr int kFetchTime = 37;
constexpr int kTimeCondition = 30;

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    if (DIR* open = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(open)) {
            count += entry->d_name[0] != '.';
        }
        closedir(open);
    }
    return count - 1;  // the listing's own
}

// A game that holds more than 1 024 files open (its own, a library's) numbers
// every new socket past 1 024, which a select()-based wait cannot watch.
TEST(OpenFiles, ARequestIsAnsweredWhenSocketsAreNumberedPast1024) {
    constexpr std::size_t kHeld = 1100;
    LocalService service;
    ModuleGame game;
    const test_support::HeldSockets held(kHeld);
    if (held.Count() < kHeld) {
        GTEST_SKIP() << "this process may hold only " << held.Count() << " more sockets";
    }

    std::string success;
    std::string message;
    game.On(kTimeCondition, [&] {
        success = Text(game.Expression(kGetSuccess));
        message = Text(game.Expression(kGetMessage));
    });
    game.Action(kFetchTime, {});
    ASSERT_TRUE(game.RunFramesUntil([&] { return game.Generated(kTimeCondition) == 1; }));
    EXPECT_EQ(success, "true") << message;
}

TEST(OpenFiles, EachRequestInFlightHoldsOneDescriptor) {
    constexpr int kRequests = 40;
    RaiseOpenFileLimit();
    LocalService service;
    ModuleGame game;
    // A first request, so that whatever the module opens once is open.
    game.Action(kFetchTime, {});
    ASSERT_TRUE(game.RunFramesUntil([&] { return game.Generated(kTimeCondition) == 1; }));

    const std::size_t before = OpenDescriptors();
    service.QueueFault({{"count", kRequests}, {"delay_ms", 3000}});
    for (int i = 0; i < kRequests; ++i) {
        game.Action(kFetchTime, {});
    }
    ASSERT_TRUE(service.WaitUntilFaultsTaken());
    const std::size_t during = OpenDescriptors();
    std::cout << "[ figures  ] " << during - before << " descriptors held by " << kRequests
              << " requests in flight" << std::endl;
    EXPECT_EQ(during - before, static_cast<std::size_t>(kRequests));
    ASSERT_TRUE(
        game.RunFramesUntil([&] { return game.Generated(kTimeCondition) == 1 + kRequests; }));
}

}  // namespace
}  // namespace reliability
