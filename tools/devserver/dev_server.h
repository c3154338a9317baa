// The HTTP side of kestrove-devserver: the service's API under "/api/", the
// developer endpoints under "/_dev/", the queued faults, the request log and
// its console lines.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tools/devserver/console_log.h"
#include "tools/devserver/dev_endpoints.h"
#include "tools/devserver/fault_plan.h"
#include "tools/devserver/request_log.h"
#include "tools/devserver/service_clock.h"
#include "tools/devserver/service_store.h"
#include "tools/devserver/socket_tracking_server.h"

namespace kestrove::devserver {

// The certificate (PEM, with its chain) and private key of a server that speaks TLS.
struct TlsFiles {
    std::string certificate;
    std::string key;
};

class DevServer {
public:
    // `console`, when given, gets a line per request; `facts` must outlive the
    // server. With `tls` it serves HTTPS; throws std::runtime_error when the
    // files cannot be used.
    DevServer(ServiceStore& store, ServiceClock& clock, const ServerFacts& facts,
              ConsoleLog* console, const std::optional<TlsFiles>& tls = std::nullopt);

    // Binds the listening socket; returns the port, or -1 when it cannot.
    // Unlike the library's default, another process listening on the same
    // port makes this fail instead of sharing the port.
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
    DevEndpoints devEndpoints_;
    std::unique_ptr<httplib::Server> http_;  // a SocketTrackingServer, or an SSLServer

    std::mutex stopMutex_;  // guards stopping_
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    std::atomic<bool> serveEnded_ = false;
};

// Whether something on this machine already listens on `port` of `host`, so
// that a failed Bind can say why.
bool PortIsInUse(const std::string& host, int port);

}  // namespace kestrove::devserver
