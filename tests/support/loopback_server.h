// A small HTTP server on 127.0.0.1 for tests that must see what the object
// really sends: it listens on an ephemeral port, records each request's raw
// target (the text between the method and the HTTP version on the request
// line, exactly as it came) and answers with a reply chosen by the test.
//
//   test_support::LoopbackServer server;
//   server.QueueReply({200, R"({"response":{"success":"true"}})"});
//   SetServiceBaseUrl(server.WideBaseUrl());
//   ... make requests ...
//   ASSERT_TRUE(server.WaitForRequests(1));
//   EXPECT_EQ(server.Targets()[0], "/api/game/v1_2/time/?game_id=1&signature=...");
//
// Replies: a handler, when set, answers every request; otherwise each request
// takes the next queued reply; when the queue is empty, the default reply
// (200 with {"response":{"success":"true"}}) answers. Every method and path is
// answered. The server library cuts a "#..." fragment off the target before
// it is recorded.
//
// Requests in flight: SetDelay() makes each reply wait before it is sent, and
// Hold() keeps every request that arrives waiting until Release(); the
// destructor releases held requests, finishes the ones in progress and stops.
// All members may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/text.h"

namespace test_support {

struct RecordedRequest {
    std::string method;
    std::string target;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

class LoopbackServer {
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    // Listening when the constructor returns; throws std::runtime_error when no
    // port could be bound.
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port; }
    // "http://127.0.0.1:" + port, the form of the object's base URL.
    std::string BaseUrl() const;
    WideString WideBaseUrl() const;

    void SetHandler(Handler handler);
    void QueueReply(Reply reply);
    void SetDefaultReply(Reply reply);
    void SetDelay(std::chrono::milliseconds delay);
    void Hold();
    void Release();

    // In order of arrival.
    std::vector<RecordedRequest> Requests() const;
    std::vector<std::string> Targets() const;
    std::size_t RequestCount() const;
    // Requests whose reply has been handed to the server library.
    std::size_t AnsweredCount() const;
    // Waits until at least `count` requests have arrived; false on time-out
    // (a guard against a hung test, not a measure of speed).
    bool WaitForRequests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

private:
    Reply Answer(const RecordedRequest& request);

    struct Library;  // the server library's object, kept out of this header
    std::unique_ptr<Library> library;
    std::thread listener;
    int port = 0;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<RecordedRequest> requests;
    std::vector<Reply> queuedReplies;
    std::size_t nextQueued = 0;
    Reply defaultReply{200, R"({"response":{"success":"true"}})"};
    Handler handler;
    std::chrono::milliseconds delay{0};
    bool held = false;
    std::size_t answered = 0;
};

}  // namespace test_support
