/*
 * Runs an httplib server on a thread of its own and answers from one pre-routing handler, so no
 * routes are registered. On a library worker, a request goes through Answer(), which records it,
 * waits while held and picks a reply; the reply then goes into the response whole or through
 * Trickle(). One mutex guards the recorded requests, the replies and the switches that tests set,
 * and one condition variable wakes held requests, trickled bodies and WaitForRequests(). The
 * destructor has to raise the stop flag and release held requests before it joins the listener.
 */
#include "tests/support/loopback_server.h"

#include <stdexcept>

#include <httplib.h>

namespace test_support {

struct LoopbackServer::Library {
    std::unique_ptr<httplib::Server> server;
};

LoopbackServer::LoopbackServer() : LoopbackServer(Options{}) {}

LoopbackServer::LoopbackServer(const Options& options) : library(std::make_unique<Library>()) {
    if (options.tlsCertificate.empty()) {
        library->server = std::make_unique<httplib::Server>();
    } else {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
        library->server = std::make_unique<httplib::SSLServer>(options.tlsCertificate.c_str(),
                                                               options.tlsKey.c_str());
        tls = true;
        if (!library->server->is_valid())
            throw std::runtime_error("loopback server: the TLS files cannot be used");
#else
        throw std::runtime_error("loopback server: no TLS in this build");
#endif
    }
    httplib::Server& server = *library->server;
    // Held requests each keep a worker, so leave room for the others.
    server.new_task_queue = [workers = options.workers] {
        return new httplib::ThreadPool(workers);
    };
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            const Reply reply = Answer(RecordedRequest{
                request.method, request.target, {request.headers.begin(), request.headers.end()}});
            response.status = reply.status;
            for (const auto& [name, value] : reply.headers)
                response.set_header(name.c_str(), value);
            if (reply.trickle.count() > 0) {
                Trickle(response, reply);
            } else {
                response.set_content(reply.body, reply.contentType.c_str());
            }
            {
                std::lock_guard lock(mutex);
                ++answered;
            }
            changed.notify_all();
            return httplib::Server::HandlerResponse::Handled;
        });
    if (options.port != 0) {
        // A fixed port, which the server before may have left in TIME_WAIT.
        server.set_socket_options([](socket_t socket) {
            int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes),
                       sizeof yes);
        });
    }
    // Both ways of binding end in one check: a fixed port that cannot be bound becomes -1, which
    // the test for port <= 0 catches.
    port = options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                             : (server.bind_to_port("127.0.0.1", options.port) ? options.port : -1);
    if (port <= 0)
        throw std::runtime_error("loopback server: no port could be bound");
    // listen_after_bind() blocks for as long as the server runs, hence the thread. It uses the
    // server by reference, so the destructor joins it before `library` goes.
    listener = std::thread([&server] { server.listen_after_bind(); });
    // stop() only reaches a server that runs; wait for it so that a quick
    // destruction cannot leave the listener behind.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    // A held request would keep its worker waiting, and the join below with it. The notification
    // also wakes trickled replies, which see `stopping` already set.
    Release();
    library->server->stop();
    if (listener.joinable())
        listener.join();
}

Reply LoopbackServer::Answer(const RecordedRequest& request) {
    std::unique_lock lock(mutex);
    requests.push_back(request);
    changed.notify_all();
    // The wait gives up the mutex, so further requests are still recorded while held: three held
    // on a new server give RequestCount() 3 and AnsweredCount() 0.
    changed.wait(lock, [this] { return !held; });
    const auto wait = delay;
    if (wait.count() > 0) {
        lock.unlock();
        std::this_thread::sleep_for(wait);
        lock.lock();
    }
    if (handler) {
        // The handler runs on a copy and without the mutex, which is not recursive: it may call
        // this server's members, and SetHandler() may replace it meanwhile.
        Handler current = handler;
        lock.unlock();
        return current(request);
    }
    // Used replies stay in the vector and only the index moves, so a reply queued after the queue
    // ran out is still next. The pick comes after the hold and the delay, so requests in flight
    // together may take replies out of arrival order.
    if (nextQueued < queuedReplies.size())
        return queuedReplies[nextQueued++];
    return defaultReply;
}

void LoopbackServer::Trickle(httplib::Response& response, const Reply& reply) {
    // The library calls the provider after the pre-routing handler has returned and its Reply is
    // gone, so the body is captured by value.
    response.set_content_provider(
        reply.body.size(), reply.contentType,
        [this, body = reply.body, interval = reply.trickle](std::size_t offset, std::size_t,
                                                            httplib::DataSink& sink) {
            {
                std::unique_lock lock(mutex);
                // The wait is both the pause before each byte and the way out: it returns true
                // only when stopping, and false then ends the transfer. Five bytes at 100 ms take
                // about half a second.
                if (changed.wait_for(lock, interval, [this] { return stopping; }))
                    return false;
            }
            return sink.write(body.data() + offset, 1);
        });
}

std::string LoopbackServer::BaseUrl() const {
    return (tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port);
}

WideString LoopbackServer::WideBaseUrl() const {
    const std::string url = BaseUrl();
    return WideString(url.begin(), url.end());
}

void LoopbackServer::SetHandler(Handler newHandler) {
    std::lock_guard lock(mutex);
    handler = std::move(newHandler);
}

void LoopbackServer::QueueReply(Reply reply) {
    std::lock_guard lock(mutex);
    queuedReplies.push_back(std::move(reply));
}

void LoopbackServer::SetDefaultReply(Reply reply) {
    std::lock_guard lock(mutex);
    defaultReply = std::move(reply);
}

void LoopbackServer::SetDelay(std::chrono::milliseconds newDelay) {
    std::lock_guard lock(mutex);
    delay = newDelay;
}

void LoopbackServer::Hold() {
    std::lock_guard lock(mutex);
    held = true;
}

void LoopbackServer::Release() {
    {
        std::lock_guard lock(mutex);
        held = false;
    }
    changed.notify_all();
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(mutex);
    return requests;
}

std::vector<std::string> LoopbackServer::Targets() const {
    std::lock_guard lock(mutex);
    std::vector<std::string> targets;
    for (const RecordedRequest& request : requests)
        targets.push_back(request.target);
    return targets;
}

std::size_t LoopbackServer::RequestCount() const {
    std::lock_guard lock(mutex);
    return requests.size();
}

std::size_t LoopbackServer::AnsweredCount() const {
    std::lock_guard lock(mutex);
    return answered;
}

bool LoopbackServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex);
    // `count` is a total since construction, not since this call: after two requests, wait for 3
    // to see the next one.
    return changed.wait_for(lock, timeout, [&] { return requests.size() >= count; });
}

}  // namespace test_support
