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
// A reply with a `trickle` interval sends its body one byte per interval, as a
// service that trickles does. All members may be called from any thread.
//
// Natively the server may speak TLS instead (LoopbackServer::Options), with a
// certificate made by the test (tests/support/test_certificates.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace httplib {
struct Response;
}

namespace test_support {

struct RecordedRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers{};
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers{};  // besides the content's
    // When not zero, the body (its length announced) goes out one byte per
    // interval; it stops early when the client goes or the server stops.
    std::chrono::milliseconds trickle{0};
};

class LoopbackServer {
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    struct Options {
        int port = 0;  // 0: any free port
        // PEM files of the certificate (with its chain) and its key: HTTPS.
        // Only where the server library has its TLS (native builds).
        std::string tlsCertificate;
        std::string tlsKey;
        // How many requests it handles at once; held requests each keep one.
        std::size_t workers = 32;
    };

    // Listening when the constructor returns; throws std::runtime_error when no
    // port could be bound, or when the TLS files cannot be used.
    LoopbackServer();
    explicit LoopbackServer(const Options& options);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port; }
    // "http://127.0.0.1:" + port (https:// with TLS), the form of the object's base URL.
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
    void Trickle(httplib::Response& response, const Reply& reply);

    struct Library;  // the server library's object, kept out of this header
    std::unique_ptr<Library> library;
    std::thread listener;
    int port = 0;
    bool tls = false;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<RecordedRequest> requests;
    std::vector<Reply> queuedReplies;
    std::size_t nextQueued = 0;
    Reply defaultReply{200, R"({"response":{"success":"true"}})"};
    Handler handler;
    std::chrono::milliseconds delay{0};
    bool held = false;
    bool stopping = false;  // ends trickled replies
    std::size_t answered = 0;
};

}  // namespace test_support
