// The HTTP side of kestrove-devserver: the service's API under "/api/", the
// developer endpoints under "/_dev/", the queued faults, the request log and
// its console lines.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "tools/devserver/base/service_clock.h"
#include "tools/devserver/dev/console_log.h"
#include "tools/devserver/dev/dev_endpoints.h"
#include "tools/devserver/dev/dev_router.h"
#include "tools/devserver/dev/fault_plan.h"
#include "tools/devserver/dev/request_log.h"
#include "tools/devserver/server/http_server.h"
#include "tools/devserver/store/service_store.h"

namespace kestrove::devserver {

// Binds the listening socket of `http` (an HttpServer, which throws
// std::runtime_error when its TLS files cannot be used); returns the port, or
// -1 when it cannot. Unlike the library's default, another process listening
// on the same port makes this fail instead of sharing the port. The server is
// bound before the store is opened, so that a port that cannot be had leaves
// no store behind.
int BindListening(HttpServer& http, const std::string& host, int port);

class DevServer {
public:
    // Serves through `http`, bound by BindListening. `console`, when given,
    // gets a line per request; `facts` must outlive the server.
    DevServer(std::unique_ptr<HttpServer> http, ServiceStore& store, ServiceClock& clock,
              const ServerFacts& facts, ConsoleLog* console);

    // The base URL that clients sign with; set before Serve.
    void SetBaseUrl(std::string baseUrl) { baseUrl_ = std::move(baseUrl); }
    // Answers requests until Stop; false when listening failed.
    bool Serve();
    // Any thread: ends Serve once the requests in progress are answered, cutting delays short.
    void Stop();

private:
    void AnswerApi(const httplib::Request& request, httplib::Response& response);
    void WaitUnlessStopping(std::chrono::milliseconds delay);
    httplib::Server::HandlerResponse AnswerLibraryRefusal(const httplib::Request& request,
                                                          httplib::Response& response);
    // Answers a request whose body cannot be taken, by response.status (411 or 413).
    void RefuseBody(const httplib::Request& request, httplib::Response& response);
    // Answers and logs, in the service's form, a request refused with
    // response.status (and `message`); false when it could not.
    bool AnswerRefusal(const httplib::Request& request, httplib::Response& response);
    bool AnswerRefusal(const httplib::Request& request, httplib::Response& response,
                       const std::string& message);
    // What requests hold of the reception's budgets, for GET /_dev/info.
    nlohmann::json ReceptionHolding() const;
    // Answers a request that the reception refused before it was parsed, as
    // the request's path asks (developer endpoint or service), and logs it.
    void AnswerRefusedRequest(const RefusedRequest& refused, httplib::Response& response);
    // Answers and logs a client of the other scheme, which sent no request.
    void AnswerOtherScheme(HeadRefusal::Cause cause, httplib::Response& response);

    ServiceStore& store_;
    ServiceClock& clock_;
    std::string baseUrl_;
    RequestLog log_;
    FaultQueue faults_;
    DevRouter devRouter_;
    std::unique_ptr<HttpServer> http_;

    std::mutex stopMutex_;  // guards stopping_
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    std::atomic<bool> serveEnded_ = false;
};

}  // namespace kestrove::devserver
