// Destroying the object while its requests are in flight: the destruction
// waits for them a short while, then stops those still running, whatever the
// service does meanwhile, and says how many it stopped. A request that the
// service takes within that while still reaches it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "extension/base_url.h"
#include "tests/extension/hosted_extension.h"
#include "tests/extension/numbered_requests.h"
#include "tests/extension/trace_lines.h"
#include "tests/support/listener_without_room.h"
#include "tests/support/loopback_server.h"
#include "tests/support/watchdog.h"

namespace {

using Clock = std::chrono::steady_clock;
using core_test::HostedExtension;
using core_test::StartNumberedRequest;

// Generous for a loaded machine: the bound is what the destruction waits, and
// the rest only what it takes to stop and join the threads.
constexpr auto kLongestDestruction = kDestructionWait + std::chrono::seconds(5);

// Destroys the object and says how long that took.
Clock::duration Destroy(HostedExtension& hosted) {
    test_support::Watchdog watchdog("destroying the object", std::chrono::minutes(5));
    const Clock::time_point start = Clock::now();
    hosted.ext.reset();
    return Clock::now() - start;
}

std::string StoppedLine(int count) {
    return "KestroveGameAPI: the object was destroyed while " + std::to_string(count) +
           " requests were still running " + std::to_string(kDestructionWait.count()) +
           " s later: they were stopped, and their answers discarded.\n";
}

class BoundedDestruction : public ::testing::Test {
protected:
    void TearDown() override { SetServiceBaseUrl(WIDE("http://127.0.0.1:1")); }
};

// A byte every second: no read ever times out, and the body takes minutes.
TEST_F(BoundedDestruction, ATricklingServiceHoldsItOnlyForTheBound) {
    constexpr int kRequests = 20;
    test_support::LoopbackServer server;
    server.SetDefaultReply(
        {200, std::string(600, 'x'), "application/json", {}, std::chrono::seconds(1)});
    SetServiceBaseUrl(server.WideBaseUrl());
    const core_test::TraceLines trace;
    HostedExtension hosted;
    for (int n = 1; n <= kRequests; ++n)
        StartNumberedRequest(*hosted.ext, n);
    ASSERT_TRUE(server.WaitForRequests(kRequests));

    const Clock::duration took = Destroy(hosted);
    EXPECT_GE(took, kDestructionWait);
    EXPECT_LT(took, kLongestDestruction);
    EXPECT_EQ(trace.Containing("stopped"), std::vector<std::string>{StoppedLine(kRequests)});
    EXPECT_TRUE(hosted.runtime.generated().empty());
}

// Every connection attempt is dropped, as on a network that loses them: a
// connection would be given up only after minutes.
TEST_F(BoundedDestruction, AServiceThatTakesNoConnectionHoldsItOnlyForTheBound) {
    constexpr int kRequests = 5;
    test_support::ListenerWithoutRoom listener;
    SetServiceBaseUrl(listener.WideBaseUrl());
    const core_test::TraceLines trace;
    HostedExtension hosted;
    for (int n = 1; n <= kRequests; ++n)
        StartNumberedRequest(*hosted.ext, n);

    const Clock::duration took = Destroy(hosted);
    EXPECT_GE(took, kDestructionWait);
    EXPECT_LT(took, kLongestDestruction);
    EXPECT_EQ(trace.Containing("stopped"), std::vector<std::string>{StoppedLine(kRequests)});
    EXPECT_TRUE(hosted.runtime.generated().empty());
}

TEST_F(BoundedDestruction, ARequestTheServiceTakesAtOnceStillReachesIt) {
    test_support::LoopbackServer server;
    server.SetHandler(core_test::AnswerWithRequestNumber);
    SetServiceBaseUrl(server.WideBaseUrl());
    const core_test::TraceLines trace;
    HostedExtension hosted;
    StartNumberedRequest(*hosted.ext, 1);

    const Clock::duration took = Destroy(hosted);
    EXPECT_LT(took, kDestructionWait);
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.AnsweredCount(), 1u);
    EXPECT_TRUE(trace.Containing("stopped").empty());
    EXPECT_TRUE(hosted.runtime.generated().empty());
}

}  // namespace
