// Request threads, the answer queue and delivery once per frame, driven the
// way the runtime drives them: frames by hand, events in the stand-in runtime.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "extension/base_url.h"
#include "extension/compose.h"
#include "platform/threads.h"
#include "tests/extension/hosted_extension.h"
#include "tests/extension/numbered_requests.h"
#include "tests/extension/trace_lines.h"
#include "tests/support/loopback_server.h"
#include "tests/support/watchdog.h"

namespace {

using core_test::AnswerWithBody;
using core_test::HostedExtension;
using core_test::StartNumberedRequest;
using core_test::Utf8;

class DeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetHandler(core_test::AnswerWithRequestNumber);
        SetServiceBaseUrl(server.WideBaseUrl());
    }
    void TearDown() override { SetServiceBaseUrl(WIDE("http://127.0.0.1:1")); }

    test_support::LoopbackServer server;
};

// A gate the server's handler waits at, opened at the latest when the test ends.
class Gate {
public:
    ~Gate() { Open(); }
    void Open() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }

private:
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

TEST_F(DeliveryTest, TwoAnswersOfOneKindAreDeliveredInFinishingOrder) {
    HostedExtension hosted;
    Gate first;  // opened before the object is destroyed, which joins the request threads
    server.SetHandler([&](const test_support::RecordedRequest& request) {
        if (core_test::RequestNumber(request.target) == 1)
            first.Wait();
        return core_test::AnswerWithRequestNumber(request);
    });
    std::vector<std::string> read;
    hosted.runtime.AddEvent(30, [&] { read.push_back(Utf8(hosted.ext->GetMessage())); });

    StartNumberedRequest(*hosted.ext, 1);
    ASSERT_TRUE(server.WaitForRequests(1));
    StartNumberedRequest(*hosted.ext, 2);
    ASSERT_TRUE(hosted.RunFramesUntil([&] { return read.size() == 1; }));
    EXPECT_EQ(read, std::vector<std::string>{"2"});

    first.Open();
    ASSERT_TRUE(hosted.RunFramesUntil([&] { return read.size() == 2; }));
    EXPECT_EQ(read, (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(hosted.GeneratedCount(30), 2);
    EXPECT_EQ(Utf8(hosted.ext->GetMessage()), "1");  // the last delivered stays current
}

TEST_F(DeliveryTest, AnswersOfDifferentKindsQueuedTogetherAreDeliveredInOneFrame) {
    std::promise<void> firstPosted, allPosted;  // outlive the threads that set them
    HostedExtension hosted;
    Extension& ext = *hosted.ext;
    std::vector<std::string> read;
    for (int condition : {0, 1, 16}) {
        hosted.runtime.AddEvent(condition, [&] { read.push_back(Utf8(ext.GetRequestTypeName())); });
    }
    // Posted from request threads, one after the other.
    ext.StartThread([&] {
        ext.PostResponse(AnswerWithBody(RequestType::Auth, "{}"), 0);
        firstPosted.set_value();
    });
    ext.StartThread([&, first = firstPosted.get_future().share()] {
        first.wait();
        ext.PostResponse(AnswerWithBody(RequestType::FetchUsers, "{}"), 1);
        ext.PostResponse(AnswerWithBody(RequestType::SetData, "{}"), 16);
        allPosted.set_value();
    });
    allPosted.get_future().wait();

    hosted.Frame();
    EXPECT_EQ(read, (std::vector<std::string>{"Auth", "FetchUsers", "SetData"}));
    EXPECT_EQ(hosted.runtime.generated(), (std::vector<int>{0, 31, 1, 31, 16, 31}));
}

TEST_F(DeliveryTest, AnAnswerFinishingDuringDeliveryWaitsForTheNextFrame) {
    HostedExtension hosted;
    Extension& ext = *hosted.ext;
    int frame = 0;
    int deliveredInFrame = 0;
    hosted.runtime.AddEvent(0, [&] {
        auto aboutToPost = std::make_shared<std::promise<void>>();
        auto posting = aboutToPost->get_future();
        ext.StartThread([&ext, aboutToPost] {
            aboutToPost->set_value();
            ext.PostResponse(AnswerWithBody(RequestType::FetchUsers, "{}"), 1);
        });
        posting.wait();
        // Lets the worker reach the queue while this delivery still runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    hosted.runtime.AddEvent(1, [&] { deliveredInFrame = frame; });

    ext.PostResponse(AnswerWithBody(RequestType::Auth, "{}"), 0);
    frame = 1;
    hosted.Frame();
    EXPECT_EQ(hosted.GeneratedCount(1), 0);
    frame = 2;
    ASSERT_TRUE(hosted.RunFramesUntil([&] { return hosted.GeneratedCount(1) == 1; }));
    EXPECT_EQ(deliveredInFrame, 2);
}

TEST_F(DeliveryTest, Condition31ComesOnlyFromEvaluatedConditions) {
    HostedExtension hosted;
    Extension& ext = *hosted.ext;
    int anyFinished = 0;
    hosted.runtime.AddEvent(31, [&] { ++anyFinished; });

    // No event tests condition 0: nothing evaluates it, so no condition 31.
    ext.PostResponse(AnswerWithBody(RequestType::Auth, "{}"), 0);
    hosted.Frame();
    EXPECT_EQ(hosted.runtime.generated(), std::vector<int>{0});
    EXPECT_EQ(anyFinished, 0);

    // Two events test it: one condition 31 for each evaluation.
    hosted.runtime.AddEvent(0, [] {});
    hosted.runtime.AddEvent(0, [] {});
    ext.PostResponse(AnswerWithBody(RequestType::Auth, "{}"), 0);
    hosted.Frame();
    EXPECT_EQ(hosted.runtime.generated(), (std::vector<int>{0, 0, 31, 31}));
    EXPECT_EQ(anyFinished, 2);
}

TEST_F(DeliveryTest, AnUnreachableServerStillGeneratesTheCondition) {
    SetServiceBaseUrl(WIDE("http://127.0.0.1:1"));
    HostedExtension hosted;
    StartNumberedRequest(*hosted.ext, 1, RequestType::Friends, 29);
    ASSERT_TRUE(hosted.RunFramesUntil([&] { return hosted.GeneratedCount(29) == 1; }));
    EXPECT_EQ(Utf8(hosted.ext->GetRequestTypeName()), "Friends");
    EXPECT_EQ(Utf8(hosted.ext->GetSuccess()), "");
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(DeliveryTest, DestructionWaitsForARequestInFlightAndDiscardsItsAnswer) {
    server.SetDelay(std::chrono::milliseconds(300));
    HostedExtension hosted;
    std::atomic<bool> workerDone{false};
    Extension& ext = *hosted.ext;
    ext.StartThread([&ext, &workerDone] {
        const ConfigSnapshot config = ext.Config();
        const RequestDescription request = core_test::NumberedRequest();
        ext.PostResponse(
            ext.SendRequest(ComposeRequest(request, config, {1}), request.type, config), 30);
        workerDone = true;
    });
    ASSERT_TRUE(server.WaitForRequests(1));

    hosted.ext.reset();
    EXPECT_TRUE(workerDone);
    EXPECT_EQ(server.AnsweredCount(), 1u);
    EXPECT_TRUE(hosted.runtime.generated().empty());
}

// A runtime may destroy the object at once from inside one of its events. The
// answers still queued go with it, and a worker that posts its answer while
// the destruction waits for it is not kept waiting for the queue.
TEST_F(DeliveryTest, AnEventThatDestroysTheObjectEndsTheDelivery) {
    HostedExtension hosted;
    int events = 0;
    std::atomic<bool> workerPosted{false};
    hosted.runtime.AddEvent(30, [&] {
        ++events;
        if (!hosted.ext)
            return;
        Extension& ext = *hosted.ext;
        auto started = std::make_shared<std::promise<void>>();
        auto posting = started->get_future();
        ext.StartThread([&ext, &workerPosted, started] {
            started->set_value();
            ext.PostResponse(AnswerWithBody(RequestType::Time, "{}"), 30);
            workerPosted = true;
        });
        posting.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        hosted.runtime.ObjectDestroyed(hosted.record);
        hosted.ext.reset();
    });
    for (int i = 0; i < 3; ++i)
        hosted.ext->PostResponse(AnswerWithBody(RequestType::Time, "{}"), 30);

    {
        test_support::Watchdog watchdog("a delivery whose event destroys the object",
                                        std::chrono::seconds(60));
        hosted.Frame();
    }
    EXPECT_FALSE(hosted.ext);
    EXPECT_TRUE(workerPosted);
    EXPECT_EQ(events, 1);
    // The event's own condition, and 31 from its evaluation; nothing after.
    EXPECT_EQ(hosted.runtime.generated(), (std::vector<int>{30, 31}));
    EXPECT_TRUE(hosted.runtime.generatedAfterDestruction().empty());
}

// A request whose thread cannot start is not lost: its condition comes at the
// next frame without an answer, and a trace line says why.
TEST_F(DeliveryTest, ARequestWhoseThreadCannotStartStillEnds) {
    platform::SetThreadStarter([](std::size_t, platform::ThreadBody, void*) {
        return platform::Outcome<platform::ThreadHandle>(platform::Fail("no room for its stack"));
    });
    HostedExtension hosted;
    std::vector<std::string> success;
    hosted.runtime.AddEvent(29, [&] { success.push_back(Utf8(hosted.ext->GetSuccess())); });
    std::vector<std::string> lines;
    {
        const core_test::TraceLines trace;
        StartNumberedRequest(*hosted.ext, 1, RequestType::Friends, 29);
        lines = trace.Written();
    }
    platform::SetThreadStarter(nullptr);

    EXPECT_EQ(hosted.ext->ThreadCount(), 0u);
    hosted.Frame();
    EXPECT_EQ(success, std::vector<std::string>{""});
    EXPECT_EQ(Utf8(hosted.ext->GetRequestTypeName()), "Friends");
    EXPECT_EQ(server.RequestCount(), 0u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("its thread could not start (no room for its stack)"),
              std::string::npos)
        << lines[0];
}

// Request threads reserve a small stack of their own, not the system's default.
TEST_F(DeliveryTest, RequestThreadsAskForASmallStack) {
    static std::atomic<std::size_t> asked{0};
    platform::SetThreadStarter(
        [](std::size_t stackBytes, platform::ThreadBody body, void* argument) {
            asked = stackBytes;
            return platform::StartSystemThread(stackBytes, body, argument);
        });
    HostedExtension hosted;
    StartNumberedRequest(*hosted.ext, 1);
    platform::SetThreadStarter(nullptr);
    ASSERT_TRUE(hosted.RunFramesUntil([&] { return hosted.GeneratedCount(30) == 1; }));
    EXPECT_EQ(asked, 256u * 1024u);
}

TEST_F(DeliveryTest, DestructionWithoutRequestsReturnsAtOnce) {
    HostedExtension hosted;
    EXPECT_EQ(hosted.ext->ThreadCount(), 0u);
    hosted.ext.reset();
    EXPECT_TRUE(hosted.runtime.generated().empty());
}

TEST_F(DeliveryTest, QueuedAnswersAreDiscardedAtDestruction) {
    HostedExtension hosted;
    hosted.ext->PostResponse(AnswerWithBody(RequestType::Time, "{}"), 30);
    hosted.ext.reset();
    EXPECT_TRUE(hosted.runtime.generated().empty());
}

// The threads of finished requests wait a while for more, then end and are
// joined, so that a long game does not accumulate them.
TEST_F(DeliveryTest, FinishedThreadsAreJoinedAfterAWhile) {
    HostedExtension hosted;
    for (int n = 1; n <= 5; ++n)
        StartNumberedRequest(*hosted.ext, n);
    ASSERT_TRUE(hosted.RunFramesUntil([&] { return hosted.GeneratedCount(30) == 5; }));
    EXPECT_GE(hosted.ext->ThreadCount(), 1u);
    ASSERT_TRUE(hosted.RunFramesUntil([&] { return hosted.ext->ThreadCount() == 0; }));
}

// Conditions 0 to 30 report true after generating 31; 31 reports true.
TEST_F(DeliveryTest, ConditionMembers) {
    HostedExtension hosted;
    EXPECT_TRUE(hosted.ext->RequestFinished());
    EXPECT_EQ(hosted.runtime.generated(), std::vector<int>{31});
    EXPECT_TRUE(hosted.ext->AnyRequestFinished());
    EXPECT_EQ(hosted.runtime.generated(), std::vector<int>{31});
}

}  // namespace
