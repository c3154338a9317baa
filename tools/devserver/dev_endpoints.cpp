/*
 * Binds the "/_dev/" paths to handlers that read or change the service's shared parts and answer
 * in JSON. Each handler runs inside Guarded, so it reports unusable input by throwing, and its
 * normal answer goes through Reply. The handlers keep their own copy of DevTools, but that holds
 * references: the store, the clock, the log and the fault queue must outlive the server.
 */
#include "tools/devserver/dev_endpoints.h"

#include <nlohmann/json.hpp>

#include "tools/devserver/integer_text.h"

namespace kestrove::devserver {

namespace {

using nlohmann::json;

void Reply(httplib::Response& response, const json& body, int status = 200) {
    response.status = status;
    // With the default handler, dump throws on a string that is not valid UTF-8; `replace` puts
    // U+FFFD in its place, so such text can still be shown.
    response.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                         "application/json");
}

// Runs a developer endpoint, turning any fault in its input into a 400 answer.
template <typename Work>
httplib::Server::Handler Guarded(Work work) {
    return [work](const httplib::Request& request, httplib::Response& response) {
        try {
            // Nothing is rolled back when this throws, so the handlers below check their input
            // before they change any state.
            work(request, response);
        } catch (const std::exception& error) {
            Reply(response, {{"error", error.what()}}, 400);
        }
    };
}

json ClockState(const ServiceClock& clock) {
    return {{"offset_seconds", clock.Offset()}, {"now", clock.Now()}};
}

}  // namespace

void RegisterDevEndpoints(httplib::Server& http, DevTools tools) {
    http.Get("/_dev/requests", Guarded([tools](const auto& request, auto& response) {
                 std::uint64_t since = 0;
                 if (request.has_param("since")) {
                     const auto number = ParseInteger(request.get_param_value("since"));
                     // Negative numbers must be refused before the cast, which would turn -1 into
                     // the largest unsigned value. Without the parameter, `since` stays 0.
                     if (!number || *number < 0) {
                         throw std::invalid_argument("\"since\" must be a request number");
                     }
                     since = static_cast<std::uint64_t>(*number);
                 }
                 Reply(response, tools.log.ToJson(since));
             }));

    http.Post("/_dev/reset", Guarded([tools](const auto&, auto& response) {
                  tools.faults.Clear();
                  tools.clock.SetOffset(0);
                  tools.store.Reset();
                  tools.log.Clear();
                  Reply(response, {{"reset", true}});
              }));

    http.Post("/_dev/faults", Guarded([tools](const auto& request, auto& response) {
                  std::vector<Fault> faults = ParseFaults(json::parse(request.body));
                  // Counted before the move, after which the vector's size can no longer be relied
                  // on. Parsing has finished by then, so a body that fails to parse queues
                  // nothing.
                  const std::size_t queued = faults.size();
                  tools.faults.Add(std::move(faults));
                  Reply(response, {{"queued", queued}, {"pending", tools.faults.Pending()}});
              }));
    http.Get("/_dev/faults", Guarded([tools](const auto&, auto& response) {
                 Reply(response, {{"pending", tools.faults.Pending()}});
             }));
    http.Delete("/_dev/faults", Guarded([tools](const auto&, auto& response) {
                    tools.faults.Clear();
                    Reply(response, {{"pending", 0}});
                }));

    http.Get("/_dev/clock", Guarded([tools](const auto&, auto& response) {
                 Reply(response, ClockState(tools.clock));
             }));
    http.Post("/_dev/clock", Guarded([tools](const auto& request, auto& response) {
                  const json body = json::parse(request.body);
                  // The order matters: `body` is const, and reading a missing member of a const
                  // object with [] is undefined. A value such as 1.5 or "60" is refused.
                  if (!body.is_object() || !body.contains("offset_seconds") ||
                      !body["offset_seconds"].is_number_integer()) {
                      throw std::invalid_argument("give {\"offset_seconds\": whole number}");
                  }
                  tools.clock.SetOffset(body["offset_seconds"].get<std::int64_t>());
                  Reply(response, ClockState(tools.clock));
              }));
}

}  // namespace kestrove::devserver
