// Who starts and joins the request threads: the main thread only hands a
// request over, every request still runs at once on a thread of its own, and
// a request whose thread cannot start still ends.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "extension/base_url.h"
#include "platform/threads.h"
#include "tests/extension/hosted_extension.h"
#include "tests/extension/numbered_requests.h"
#include "tests/extension/trace_lines.h"
#include "tests/support/loopback_server.h"

namespace {

using core_test::HostedExtension;
using core_test::StartNumberedRequest;
using core_test::Utf8;

class RequestThreads : public ::testing::Test {
protected:
    void TearDown() override {
        platform::SetThreadStarter(nullptr);
        SetServiceBaseUrl(WIDE("http://127.0.0.1:1"));
    }
};

// None waits behind another, however many are in flight: the server holds
// every one of them before it answers any.
TEST_F(RequestThreads, TwoHundredHeldRequestsAreAllInFlightAtOnce) {
    constexpr int kRequests = 200;
    test_support::LoopbackServer::Options options;
    options.workers = kRequests + 8;
    test_support::LoopbackServer server(options);
    server.SetHandler(core_test::AnswerWithRequestNumber);
    server.Hold();
    SetServiceBaseUrl(server.WideBaseUrl());
    HostedExtension hosted;
    for (int n = 1; n <= kRequests; ++n)
        StartNumberedRequest(*hosted.ext, n);

    ASSERT_TRUE(server.WaitForRequests(kRequests)) << server.RequestCount() << " arrived";
    EXPECT_EQ(server.AnsweredCount(), 0u);
    EXPECT_EQ(hosted.GeneratedCount(30), 0);
    server.Release();
    ASSERT_TRUE(hosted.RunFramesUntil([&] { return hosted.GeneratedCount(30) == kRequests; }));
}

// The first start is the runner's own thread; every later one fails, as when
// the process has no room left for a stack.
platform::Outcome<platform::ThreadHandle> OnlyTheFirstStarts(std::size_t stackBytes,
                                                             platform::ThreadBody body,
                                                             void* argument) {
    static std::atomic<int> starts{0};
    if (starts++ == 0)
        return platform::StartSystemThread(stackBytes, body, argument);
    return platform::Fail("no room for its stack");
}

// The thread is started away from the main thread, so the failure is known
// only there: the request's condition still comes, without an answer, and a
// trace line says why.
TEST_F(RequestThreads, ARequestWhoseThreadFailsToStartLaterStillEnds) {
    const core_test::TraceLines trace;
    test_support::LoopbackServer server;
    SetServiceBaseUrl(server.WideBaseUrl());
    HostedExtension hosted;
    platform::SetThreadStarter(&OnlyTheFirstStarts);
    std::vector<std::string> success;
    hosted.runtime.AddEvent(29, [&] { success.push_back(Utf8(hosted.ext->GetSuccess())); });
    StartNumberedRequest(*hosted.ext, 1, RequestType::Friends, 29);

    ASSERT_TRUE(hosted.RunFramesUntil([&] { return hosted.GeneratedCount(29) == 1; }));
    EXPECT_EQ(success, std::vector<std::string>{""});
    EXPECT_EQ(Utf8(hosted.ext->GetRequestTypeName()), "Friends");
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(hosted.ext->ThreadCount(), 0u);
    const std::vector<std::string> lines = trace.Written();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("its thread could not start (no room for its stack)"),
              std::string::npos)
        << lines[0];
}

}  // namespace
