// A long game: thousands of requests, delivered frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "extension/base_url.h"
#include "tests/extension/hosted_extension.h"
#include "tests/extension/numbered_requests.h"
#include "tests/support/loopback_server.h"

namespace {

TEST(LongRun, TwoThousandRequestsEachFireOnceAndThreadsStayBounded) {
    constexpr int kRequests = 2000;
    constexpr int kBatch = 20;
    test_support::LoopbackServer server;
    server.SetHandler(core_test::AnswerWithRequestNumber);
    SetServiceBaseUrl(server.WideBaseUrl());

    core_test::HostedExtension hosted;
    Extension& ext = *hosted.ext;
    std::map<int, int> fired;  // request number -> times its condition's events ran
    int delivered = 0;
    hosted.runtime.AddEvent(30, [&] {
        ++fired[std::stoi(core_test::Utf8(ext.GetMessage()))];
        ++delivered;
    });
    std::size_t mostThreads = 0;

    for (int first = 0; first < kRequests; first += kBatch) {
        for (int n = first; n < first + kBatch; ++n)
            core_test::StartNumberedRequest(ext, n);
        ASSERT_TRUE(hosted.RunFramesUntil([&] {
            mostThreads = std::max(mostThreads, ext.ThreadCount());
            hosted.runtime.ReleaseExpressionStrings();
            return delivered == first + kBatch;
        })) << "stuck after "
            << delivered << " answers";
    }
    SetServiceBaseUrl(WIDE("http://127.0.0.1:1"));

    EXPECT_EQ(server.RequestCount(), static_cast<std::size_t>(kRequests));
    ASSERT_EQ(fired.size(), static_cast<std::size_t>(kRequests));
    for (const auto& [number, times] : fired)
        EXPECT_EQ(times, 1) << "request " << number;
    EXPECT_EQ(hosted.GeneratedCount(30), kRequests);
    // Without reaping this would reach 2,000; finished threads are joined
    // frame by frame, so only about one batch is ever alive.
    EXPECT_LE(mostThreads, static_cast<std::size_t>(5 * kBatch));
}

}  // namespace
