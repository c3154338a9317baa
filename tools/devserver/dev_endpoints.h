// The developer endpoints under "/_dev/": the dashboard page, the request log,
// the store and its export as a seed, reset, faults and the service's clock.
// tools/devserver/README.md describes them.
//
// They are routed here rather than by the library, so that a wrong method, an
// unknown endpoint or a missing body is answered with what the endpoint
// expects. Only a body that has to be read goes through the library's routing.
#pragma once

#include <httplib.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/devserver/fault_plan.h"
#include "tools/devserver/request_log.h"
#include "tools/devserver/service_clock.h"
#include "tools/devserver/service_store.h"

namespace kestrove::devserver {

// What the dashboard shows about the server itself (GET /_dev/info).
struct ServerFacts {
    std::string version;
    std::string address;  // where it listens, "http://HOST:PORT"
    std::string baseUrl;  // what clients sign with
    std::string store;    // the database file, or "memory"
    std::string seed;     // the seed file, or ""
};

struct DevTools {
    ServiceStore& store;
    ServiceClock& clock;
    RequestLog& log;
    FaultQueue& faults;
    const ServerFacts& facts;
};

bool IsDevPath(const std::string& path);

class DevEndpoints {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit DevEndpoints(DevTools tools);

    // For the library's pre-routing: answers a request under "/_dev" at once
    // (Handled), unless it carries a body, which the library must read first
    // (Unhandled): it then comes to Answer through the routes of RegisterBodyRoutes.
    httplib::Server::HandlerResponse Route(const httplib::Request& request,
                                           httplib::Response& response) const;
    void RegisterBodyRoutes(httplib::Server& http) const;
    // Answers any request under "/_dev": the endpoint's own answer, or what
    // the endpoint expects (wrong method, unknown endpoint, unusable body).
    void Answer(const httplib::Request& request, httplib::Response& response) const;

private:
    struct Endpoint {
        std::string path;
        std::string method;
        std::string use;  // what it does, for the messages: "move the clock"
        bool listed;      // named in the message for an unknown endpoint
        Handler handler;
    };
    void Add(std::string path, std::string method, std::string use, Handler handler,
             bool listed = true);
    // "GET (read the clock) or POST (move it)" for the endpoints at `path`.
    std::string MethodsOf(const std::string& path) const;

    std::vector<Endpoint> endpoints_;
};

}  // namespace kestrove::devserver
