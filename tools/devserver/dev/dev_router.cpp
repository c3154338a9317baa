/*
 * Matches requests under /_dev against a list of endpoints and answers them. Route sees a request
 * first: without a body header it calls Answer at once, otherwise it checks access from the head
 * and lets the library read the body, after which a route from RegisterBodyRoutes calls Answer.
 * Both ways thus end in the same lookup and the same error answers. The list and the access rule
 * are shared without a lock, so they must be complete before requests arrive.
 */
#include "tools/devserver/dev/dev_router.h"

#include <set>

#include "tools/devserver/dev/dev_reply.h"

namespace kestrove::devserver {

// The slash in the prefix matters: "/_device" is not a developer path, while "/_dev" alone needs
// its own test.
bool IsDevPath(const std::string& path) {
    return path == "/_dev" || path.starts_with("/_dev/");
}

void DevRouter::Add(std::string path, std::string method, std::string use, Handler handler,
                    bool listed) {
    endpoints_.push_back(
        {std::move(path), std::move(method), std::move(use), listed, std::move(handler)});
}

std::string DevRouter::MethodsOf(const std::string& path) const {
    std::string methods;
    for (const Endpoint& endpoint : endpoints_) {
        if (endpoint.path == path) {
            methods +=
                (methods.empty() ? "" : " or ") + endpoint.method + " (" + endpoint.use + ")";
        }
    }
    return methods;
}

void DevRouter::Answer(const httplib::Request& request, httplib::Response& response) const {
    if (access_ && !access_->AdmitsSender(request, response)) {
        return;
    }
    // HEAD is looked up as GET, so every GET endpoint answers it without being registered twice.
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    const Endpoint* match = nullptr;
    std::string allowed;
    // The loop does not stop at a match, because `allowed` must gather every method of the path. A
    // PUT to /_dev/faults leaves "GET, POST, DELETE" and no match, hence 405; an empty `allowed`
    // means the path is unknown, hence 404.
    for (const Endpoint& endpoint : endpoints_) {
        if (endpoint.path == request.path) {
            allowed += (allowed.empty() ? "" : ", ") + endpoint.method;
            if (endpoint.method == method) {
                match = &endpoint;
            }
        }
    }
    if (allowed.empty()) {
        std::string listed;
        for (const Endpoint& endpoint : endpoints_) {
            if (endpoint.listed) {
                listed += (listed.empty() ? "" : ", ") + endpoint.method + " " + endpoint.path;
            }
        }
        ReplyError(response, request, "there is no such developer endpoint; they are " + listed,
                   404);
        return;
    }
    if (!match) {
        response.set_header("Allow", allowed);
        ReplyError(response, request, request.path + " takes " + MethodsOf(request.path), 405);
        return;
    }
    // A request without a body header comes from Route with neither check made, so a POST of that
    // kind is stopped here, before its handler runs.
    if (access_ && !access_->AdmitsChange(request, response)) {
        return;
    }
    try {
        match->handler(request, response);
    } catch (const std::exception& error) {
        ReplyError(response, request, error.what(), 400);
    }
}

httplib::Server::HandlerResponse DevRouter::Route(const httplib::Request& request,
                                                  httplib::Response& response) const {
    if (!IsDevPath(request.path)) {
        return httplib::Server::HandlerResponse::Unhandled;
    }
    // The header's presence decides, not its value, so a GET with "Content-Length: 0" also takes
    // the library's way and needs the Get route below. The sender is checked first, and a refusal
    // there skips the second check, so only one refusal is written.
    if (request.has_header("Content-Length") || request.has_header("Transfer-Encoding")) {
        // Refused from the head alone, before the library reads the body.
        const bool refused = access_ && (!access_->AdmitsSender(request, response) ||
                                         !access_->AdmitsChange(request, response));
        return refused ? httplib::Server::HandlerResponse::Handled
                       : httplib::Server::HandlerResponse::Unhandled;
    }
    Answer(request, response);
    return httplib::Server::HandlerResponse::Handled;
}

void DevRouter::RegisterBodyRoutes(httplib::Server& http) const {
    // A path with several methods gets one set of routes, since Answer picks the method. Endpoints
    // added after this call get no route for requests with bodies.
    std::set<std::string> paths;
    for (const Endpoint& endpoint : endpoints_) {
        paths.insert(endpoint.path);
    }
    for (const std::string& path : paths) {
        // The library reads each path as a regular expression; these plain
        // ones match at most their own path and fail fast on any other.
        const httplib::Server::Handler answer = [this](const auto& request, auto& response) {
            Answer(request, response);
        };
        // Every path takes all five methods, so that a wrong one still reaches Answer and its 405.
        http.Post(path, answer);
        http.Put(path, answer);
        http.Patch(path, answer);
        http.Delete(path, answer);
        http.Get(path, answer);
    }
}

}  // namespace kestrove::devserver
