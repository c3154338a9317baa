// The HTTP side of kestrove-devserver: the service's API under "/api/", the
// developer endpoints under "/_dev/", the queued faults and the request log.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "tools/devserver/fault_plan.h"
#include "tools/devserver/request_log.h"
#include "tools/devserver/service_clock.h"
#include "tools/devserver/service_store.h"
#include "tools/devserver/socket_tracking_server.h"

namespace kestrove::devserver {

class DevServer {
public:
    DevServer(ServiceStore& store, ServiceClock& clock);

    // Binds the listening socket; returns the port, or -1 when it cannot.
    int Bind(const std::string& host, int port);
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

    ServiceStore& store_;
    ServiceClock& clock_;
    std::string baseUrl_;
    RequestLog log_;
    FaultQueue faults_;
    SocketTrackingServer http_;

    std::mutex stopMutex_;  // guards stopping_
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    std::atomic<bool> serveEnded_ = false;
};

}  // namespace kestrove::devserver
