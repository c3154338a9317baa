#include "tools/devserver/server/dev_server.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

#include "tools/devserver/api/api_dispatch.h"
#include "tools/devserver/api/request_summary.h"
#include "tools/devserver/base/integer_text.h"
#include "tools/devserver/dev/dev_access.h"
#include "tools/devserver/dev/dev_reply.h"
#include "tools/devserver/server/http_server.h"
#include "tools/devserver/server/listening_port.h"

namespace kestrove::devserver {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// Bodies larger than this are produced piece by piece while they are sent.
constexpr std::uint64_t kLargestBufferedBody = 1 << 20;

// Set by a handler that wrote a complete answer with an error status, so that
// the error handler, which the library runs for every such status, leaves it
// alone; it is consumed by that same call on the same thread.
thread_local bool answeredWithErrorStatus = false;

// The length the request announces for its body (0 without one; the largest
// number for one that is not a number, which no limit admits).
std::uint64_t BodyLength(const httplib::Request& request) {
    if (!request.has_header("Content-Length")) {
        return 0;
    }
    const std::optional<std::int64_t> length =
        ParseInteger(request.get_header_value("Content-Length"));
    return length && *length >= 0 ? static_cast<std::uint64_t>(*length)
                                  : std::numeric_limits<std::uint64_t>::max();
}

// A log entry's duration, from the moment its request arrived, to the microsecond.
double MillisecondsSince(std::chrono::steady_clock::time_point arrived) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - arrived);
    return static_cast<double>(elapsed.count()) / 1000.0;
}

std::int64_t MillisecondsNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Why the request's body cannot be taken (411 or 413), or 0. A body is read
// whole into memory, so it must say its length, and the length must be
// within the limit: a larger one is refused before any of it is read.
int BodyRefusal(const httplib::Request& request) {
    if (request.has_header("Transfer-Encoding")) {
        return 411;
    }
    return BodyLength(request) > kMostBodyBytes ? 413 : 0;
}

// The log entry of an arriving request, before it is answered.
LoggedRequest Arrival(const httplib::Request& request) {
    LoggedRequest entry;
    entry.timeMs = MillisecondsNow();
    entry.method = request.method;
    entry.target = request.target;
    entry.host = request.get_header_value("Host");
    RequestSummary summary = SummarizeTarget(request.target);
    entry.path = std::move(summary.path);
    entry.player = std::move(summary.player);
    entry.arguments = std::move(summary.arguments);
    return entry;
}

// `text` as a sentence: its first letter in capitals and a full stop.
std::string Sentence(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text + ".";
}

// `url` with its scheme replaced by `scheme` ("http://" or "https://").
std::string WithScheme(std::string_view url, std::string_view scheme) {
    const std::size_t at = url.find("://");
    return std::string(scheme) +
           std::string(at == std::string_view::npos ? url : url.substr(at + 3));
}

// What a client of the other scheme is told, in the answer and in the log.
std::string SchemeProblem(HeadRefusal::Cause cause, std::string_view baseUrl) {
    if (cause == HeadRefusal::Cause::TlsOnPlainPort) {
        return "This port of the local service speaks plain HTTP, and the client tried TLS: build "
               "the module for " +
               WithScheme(baseUrl, "http://") + ".";
    }
    return "This port of the local service speaks HTTPS; the module is built for " +
           WithScheme(baseUrl, "http://") + "; build it for " + WithScheme(baseUrl, "https://") +
           ".";
}

void KeepAnswer(LoggedRequest& entry, const BodyPlan& body) {
    entry.answerSize = body.Size();
    entry.answer = body.Slice(0, kMostLoggedAnswerBytes);
}

void SendBody(httplib::Response& response, int status, std::shared_ptr<const BodyPlan> body,
              const std::string& contentType, std::optional<std::uint64_t> truncateAt) {
    response.status = status;
    answeredWithErrorStatus = status >= 400;
    const std::uint64_t size = body->Size();
    if (size == 0) {
        // An empty body is announced with "Content-Length: 0"; there is nothing to cut.
        response.set_content(std::string(), contentType);
        return;
    }
    if (!truncateAt && size <= kLargestBufferedBody) {
        response.set_content(body->Slice(0, static_cast<std::size_t>(size)), contentType);
        return;
    }
    // The whole size is announced; a truncated body stops early and the
    // provider's refusal makes the library close the connection.
    response.set_content_provider(
        static_cast<std::size_t>(size), contentType,
        [body, truncateAt](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            std::uint64_t most = std::min<std::uint64_t>(length, kChunkBytes);
            if (truncateAt) {
                if (offset >= *truncateAt) {
                    return false;
                }
                most = std::min<std::uint64_t>(most, *truncateAt - offset);
            }
            const std::string chunk = body->Slice(offset, static_cast<std::size_t>(most));
            return sink.write(chunk.data(), chunk.size());
        });
}

}  // namespace

int BindListening(HttpServer& http, const std::string& host, int port) {
    http.set_socket_options(ExclusivePortOptions);
    if (port == 0) {
        return http.bind_to_any_port(host);
    }
    return http.bind_to_port(host, port) ? port : -1;
}

DevServer::DevServer(std::unique_ptr<HttpServer> http, ServiceStore& store, ServiceClock& clock,
                     const ServerFacts& facts, ConsoleLog* console)
    : store_(store),
      clock_(clock),
      log_(console
               ? RequestLog::Announce([console](std::uint64_t number, const LoggedRequest& entry) {
                     console->Write(number, entry);
                 })
               : RequestLog::Announce()),
      http_(std::move(http)) {
    AddDevEndpoints(devRouter_, DevTools{store_, clock_, log_, faults_, facts, console,
                                         [this] { return ReceptionHolding(); }});

    http_->set_payload_max_length(kMostBodyBytes);
    // A client that waits for leave to send its body is refused before it sends it.
    http_->set_expect_100_continue_handler(
        [](const httplib::Request& request, httplib::Response& response) {
            // The error handler answers, as for the library's own refusals.
            const int refusal = BodyRefusal(request);
            if (refusal == 0) {
                return 100;
            }
            response.status = refusal;
            return refusal;
        });
    // The API is served before the library's routing, whose regular
    // expressions would recurse once per character on a long path.
    http_->set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            if (request.target.starts_with("/api/") &&
                (request.method == "GET" || request.method == "HEAD")) {
                if (BodyLength(request) > 0 || request.has_header("Transfer-Encoding")) {
                    HttpServer::CloseAfterAnswer();  // the body is left unread
                }
                AnswerApi(request, response);
                return httplib::Server::HandlerResponse::Handled;
            }
            if (const int refusal = BodyRefusal(request); refusal != 0) {
                response.status = refusal;
                RefuseBody(request, response);
                return httplib::Server::HandlerResponse::Handled;
            }
            const auto routed = devRouter_.Route(request, response);
            if (routed == httplib::Server::HandlerResponse::Handled && BodyLength(request) > 0) {
                HttpServer::CloseAfterAnswer();  // refused before its body was read
            }
            return routed;
        });
    http_->set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request& request, httplib::Response& response) {
            return AnswerLibraryRefusal(request, response);
        }));
    http_->SetRefusalAnswer([this](const RefusedRequest& refused, httplib::Response& response) {
        AnswerRefusedRequest(refused, response);
    });
    http_->SetAnswerHeaders([](const httplib::Request& request, httplib::Response& response) {
        if (IsDevPath(request.path)) {
            AddDevAnswerHeaders(response);
        }
    });
    devRouter_.RegisterBodyRoutes(*http_);
}

bool DevServer::Serve() {
    const bool served = http_->listen_after_bind();
    serveEnded_ = true;
    return served;
}

void DevServer::Stop() {
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    // The library ignores a stop that comes before its listening loop has
    // started, and a signal may come that early, right after the address line.
    while (!http_->is_running() && !serveEnded_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    http_->stop();
}

void DevServer::WaitUnlessStopping(std::chrono::milliseconds delay) {
    std::unique_lock lock(stopMutex_);
    stopSignal_.wait_for(lock, delay, [this] { return stopping_; });
}

void DevServer::AnswerApi(const httplib::Request& request, httplib::Response& response) {
    const auto arrived = std::chrono::steady_clock::now();
    LoggedRequest entry = Arrival(request);
    try {
        const std::optional<Fault> fault = faults_.TakeNext();
        if (fault) {
            entry.fault = fault->description;
            WaitUnlessStopping(fault->delay);
        }
        if (fault && fault->closeConnection) {
            entry.status = 0;
            entry.durationMs = MillisecondsSince(arrived);
            log_.Add(std::move(entry));
            HttpServer::AbortConnection();
            response.status = 200;  // never reaches the client
            return;
        }

        std::shared_ptr<const BodyPlan> body;
        std::string contentType = "application/json";
        int status;
        if (fault && fault->body) {
            // The service "fails" before it looks at the request: nothing is stored.
            body = fault->body;
            contentType = fault->contentType;
            status = fault->status.value_or(200);
        } else {
            ApiAnswer answer =
                AnswerApiRequest(store_, clock_, baseUrl_, request.target, entry.host);
            entry.signature = answer.signature;
            entry.signatureHint = std::move(answer.signatureHint);
            entry.success = answer.success;
            entry.message = std::move(answer.message);
            entry.explanation = std::move(answer.explanation);
            status = fault && fault->status ? *fault->status : answer.status;
            body = std::make_shared<const BodyPlan>(
                std::vector<BodyPlan::Part>{{std::move(answer.body), 1}});
        }
        entry.status = status;
        KeepAnswer(entry, *body);
        entry.durationMs = MillisecondsSince(arrived);
        // Logged before the answer goes out, so a client that has its answer
        // always finds its request in the log.
        log_.Add(std::move(entry));
        SendBody(response, status, std::move(body), contentType,
                 fault ? fault->truncateAt : std::nullopt);
    } catch (const std::exception&) {
        response.status = 500;
        answeredWithErrorStatus = true;
        response.set_content(FailureBody("The service could not handle the request."),
                             "application/json");
    }
}

void DevServer::RefuseBody(const httplib::Request& request, httplib::Response& response) {
    // The body stays unread, so nothing more can be read from the connection.
    HttpServer::CloseAfterAnswer();
    if (IsDevPath(request.path)) {
        ReplyError(response, request,
                   response.status == 411
                       ? "send the body with a Content-Length, not in chunks"
                       : "the body is larger than the " + std::to_string(kMostBodyBytes) +
                             " bytes a developer endpoint takes",
                   response.status);
        return;
    }
    AnswerRefusal(request, response);
}

httplib::Server::HandlerResponse DevServer::AnswerLibraryRefusal(const httplib::Request& request,
                                                                 httplib::Response& response) {
    if (std::exchange(answeredWithErrorStatus, false) || !response.body.empty() ||
        response.content_provider_) {
        return httplib::Server::HandlerResponse::Unhandled;
    }
    if (response.status == 411 || response.status == 413) {
        RefuseBody(request, response);
        return httplib::Server::HandlerResponse::Handled;
    }
    if (IsDevPath(request.path)) {
        // A developer endpoint the library found no route for, or whose body it
        // could not read: not a request of the service, and not logged.
        if (response.status == 404) {
            devRouter_.Answer(request, response);
        } else {
            ReplyError(
                response, request,
                "the request could not be read (HTTP " + std::to_string(response.status) + ")",
                response.status);
        }
        return httplib::Server::HandlerResponse::Handled;
    }
    return AnswerRefusal(request, response) ? httplib::Server::HandlerResponse::Handled
                                            : httplib::Server::HandlerResponse::Unhandled;
}

bool DevServer::AnswerRefusal(const httplib::Request& request, httplib::Response& response) {
    // The library refused the request itself (a malformed request line, or no
    // such route), or its body was refused: answer in the service's form all
    // the same.
    std::string message = "The service could not handle the request.";
    switch (response.status) {
        case 404:
            message = "The API endpoint you requested does not exist.";
            break;
        case 400:
            message = "The request could not be understood.";
            break;
        case 413:
            message = "The request's body is too large.";
            break;
        case 411:
            message = "The request's body must come with its length.";
            break;
    }
    return AnswerRefusal(request, response, message);
}

bool DevServer::AnswerRefusal(const httplib::Request& request, httplib::Response& response,
                              const std::string& message) {
    try {
        LoggedRequest entry = Arrival(request);
        entry.status = response.status;
        entry.success = false;
        entry.message = message;
        entry.answer = FailureBody(message);
        entry.answerSize = entry.answer.size();
        response.set_content(entry.answer, "application/json");
        log_.Add(std::move(entry));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

nlohmann::json DevServer::ReceptionHolding() const {
    const ConnectionReception::Holding held = http_->Held();
    return {{"waiting_head_bytes", held.waitingHeadBytes},
            {"most_waiting_head_bytes", kMostWaitingHeadBytes},
            {"answering_bytes", held.answeringBytes},
            {"most_answering_bytes", kMostAnsweringBytes}};
}

void DevServer::AnswerRefusedRequest(const RefusedRequest& refused, httplib::Response& response) {
    const HeadRefusal& refusal = refused.refusal;
    if (refusal.cause == HeadRefusal::Cause::TlsOnPlainPort ||
        refusal.cause == HeadRefusal::Cause::PlainHttpOnTlsPort) {
        AnswerOtherScheme(refusal.cause, response);
        return;
    }
    if (refusal.cause == HeadRefusal::Cause::Budget) {
        response.set_header("Retry-After", "1");
    }
    httplib::Request request;
    request.method = refused.head.method;
    request.target = refused.head.target;
    request.path = request.target.substr(0, request.target.find('?'));
    if (!refused.head.host.empty()) {
        request.set_header("Host", refused.head.host);
    }
    if (IsDevPath(request.path)) {
        // As the developer endpoints' other refusals: in their form, not logged.
        ReplyError(response, request, refusal.reason, refusal.status);
        AddDevAnswerHeaders(response);
        return;
    }
    if (!AnswerRefusal(request, response, Sentence(refusal.reason))) {
        response.set_content(Sentence(refusal.reason), "text/plain");
    }
}

void DevServer::AnswerOtherScheme(HeadRefusal::Cause cause, httplib::Response& response) {
    // The client sent no request: the entry has only what was wrong and the answer.
    LoggedRequest entry;
    entry.timeMs = MillisecondsNow();
    entry.status = response.status;
    entry.problem = SchemeProblem(cause, baseUrl_);
    if (cause == HeadRefusal::Cause::TlsOnPlainPort) {
        response.set_content(entry.problem + "\n", "text/plain");
    } else {
        // A client of the plain port reads the service's own answer, and the
        // field that names the scheme this port speaks.
        response.set_header("X-Kestrove-Scheme", "https");
        response.set_content(FailureBody(entry.problem), "application/json");
        entry.success = false;
        entry.message = entry.problem;
    }
    entry.answer = response.body;
    entry.answerSize = entry.answer.size();
    log_.Add(std::move(entry));
}

}  // namespace kestrove::devserver
