// The routing of the developer endpoints under "/_dev/" (dev_endpoints.h
// adds them). They are routed here rather than by the library, so that a
// wrong method, an unknown endpoint or a missing body is answered with what
// the endpoint expects. Only a body that has to be read goes through the
// library's routing.
#pragma once

#include <httplib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/devserver/dev/dev_access.h"

namespace kestrove::devserver {

bool IsDevPath(const std::string& path);

class DevRouter {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // `use` says what the endpoint does, for the messages: "move the clock".
    // An endpoint that is not `listed` is left out of the answer to an unknown one.
    void Add(std::string path, std::string method, std::string use, Handler handler,
             bool listed = true);
    // Who may use the endpoints; until it is set, anybody.
    void SetAccess(const DevAccess& access) { access_.emplace(access); }

    // For the library's pre-routing: answers a request under "/_dev" at once
    // (Handled), unless it carries a body, which the library must read first
    // (Unhandled): it then comes to Answer through the routes of RegisterBodyRoutes.
    // A sender without access, or a change not sent as JSON, is refused before
    // the body is read.
    httplib::Server::HandlerResponse Route(const httplib::Request& request,
                                           httplib::Response& response) const;
    // The routes answer through this router, which must stay where it is.
    void RegisterBodyRoutes(httplib::Server& http) const;
    // Answers any request under "/_dev": the endpoint's own answer, or what
    // the endpoint expects (access, wrong method, unknown endpoint, a change
    // that is not JSON, unusable body).
    void Answer(const httplib::Request& request, httplib::Response& response) const;

private:
    struct Endpoint {
        std::string path;
        std::string method;
        std::string use;
        bool listed;
        Handler handler;
    };
    // "GET (read the clock) or POST (move it)" for the endpoints at `path`.
    std::string MethodsOf(const std::string& path) const;

    std::vector<Endpoint> endpoints_;
    std::optional<DevAccess> access_;
};

}  // namespace kestrove::devserver
