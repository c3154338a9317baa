/*
 * Connects the paths under /_dev/ to the server's live objects. AddDevEndpoints sets who may call,
 * adds the dashboard's files, then registers handlers that reach the shared store, clock, log and
 * fault queue through their own copies of DevTools. The helpers before it turn bodies and query
 * parameters into checked values and throw std::invalid_argument on unusable ones.
 * DevRouter::Answer catches what a handler throws and sends its text as a 400, so the handlers
 * write no error answers themselves and must check their input before they change anything.
 */
#include "tools/devserver/dev/dev_endpoints.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "tools/devserver/base/bounded_json.h"
#include "tools/devserver/base/integer_text.h"
#include "tools/devserver/dev/dashboard_assets.h"
#include "tools/devserver/dev/dev_reply.h"
#include "tools/devserver/store/seed_data.h"
#include "tools/devserver/store/seed_store.h"
#include "tools/devserver/store/store_view.h"

namespace kestrove::devserver {

namespace {

using nlohmann::json;

constexpr std::int64_t kMostListedRequests = 100000;
constexpr const char* kFaultBody = "send one fault as a JSON object, or a JSON list of them";
constexpr const char* kClockBody = "send {\"offset_seconds\": N} as JSON, N a whole number";

// The request's body as JSON; std::invalid_argument says what is wrong and
// what the endpoint expects (`expects`).
json JsonBody(const httplib::Request& request, const char* expects) {
    // An empty body is told apart from broken JSON, so that a POST sent without one is answered
    // with the form the endpoint takes, such as kClockBody.
    if (request.body.empty()) {
        throw std::invalid_argument(std::string("the request has no body; ") + expects);
    }
    // Both kinds of failure leave as std::invalid_argument with `expects` at the end, so one
    // message tells the sender what went wrong and what to send instead.
    try {
        return ParseBoundedJson(request.body);
    } catch (const json::exception& error) {
        throw std::invalid_argument(std::string("the body is not JSON (") + error.what() + "); " +
                                    expects);
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument(std::string(error.what()) + "; " + expects);
    }
}

// A whole-number query parameter from `lowest` to `highest`, if given.
std::optional<std::int64_t> QueryNumber(const httplib::Request& request, const char* name,
                                        std::int64_t lowest, std::int64_t highest) {
    // Absent and unusable differ: without the parameter the caller gets nullopt and applies its
    // own default, while limit=0 or limit=100001 throws for the range 1 to 100000 instead of being
    // clamped.
    if (!request.has_param(name)) {
        return std::nullopt;
    }
    const auto number = ParseInteger(request.get_param_value(name));
    if (!number || *number < lowest || *number > highest) {
        throw std::invalid_argument(std::string("\"") + name + "\" must be a whole number from " +
                                    std::to_string(lowest) + " to " + std::to_string(highest));
    }
    return number;
}

json ClockState(const ServiceClock& clock) {
    return {{"offset_seconds", clock.Offset()}, {"now", clock.Now()}};
}

// The offset counts from the real time, not from the service's present time. Nothing changes when
// the body is refused, since SetOffset is reached only after the checks.
void MoveClock(ServiceClock& clock, const json& body) {
    // The tests must run in this order: operator[] on a constant JSON value needs the key to
    // exist. A number written as 1.0 or 1e3 is held as floating point, so it is refused as well.
    if (!body.is_object() || !body.contains("offset_seconds") ||
        !body["offset_seconds"].is_number_integer()) {
        throw std::invalid_argument(kClockBody);
    }
    const json& offset = body["offset_seconds"];
    // The JSON library holds non-negative integers as unsigned. Without this test
    // 9223372036854775808 (2^63) would be read below as a negative std::int64_t; with it, `fits`
    // is false and SetOffset is not called.
    const bool fits = !offset.is_number_unsigned() ||
                      offset.get<std::uint64_t>() <=
                          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!fits || !clock.SetOffset(offset.get<std::int64_t>())) {
        // The message gives the range as it stands at this moment. If the service's time is
        // 1000600 with an offset of 600, the real time is 1000000 and the lowest offset named is
        // kEarliestTime - 1000000.
        const std::int64_t realNow = clock.Now() - clock.Offset();
        throw std::invalid_argument(
            "\"offset_seconds\" must keep the service's time from 1970 to the end of 9999: "
            "from " +
            std::to_string(kEarliestTime - realNow) + " to " +
            std::to_string(kLatestTime - realNow) + " now");
    }
}

// GET /_dev/requests: the entries after `since` (the newest first when
// `limit` cuts them), or before `before` when paging back; with the oldest
// number kept, which tells whether there is more to page back to.
json RequestListing(const RequestLog& log, const httplib::Request& request) {
    constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
    const auto since = QueryNumber(request, "since", 0, kHighest);
    const auto before = QueryNumber(request, "before", 0, kHighest);
    const auto limit = QueryNumber(request, "limit", 1, kMostListedRequests);
    // The two page in opposite directions, and the choice below would silently ignore `since` if
    // both were let through.
    if (since && before) {
        throw std::invalid_argument("give \"since\" or \"before\", not both");
    }
    // A missing limit becomes 100000 for `before`, but is handed on as nullopt for `since`. With
    // neither parameter the listing starts after 0. QueryNumber has ruled out negative numbers, so
    // the casts to unsigned keep the values.
    json listing =
        before ? log.ToJsonBefore(static_cast<std::uint64_t>(*before),
                                  static_cast<std::uint64_t>(limit.value_or(kMostListedRequests)))
               : log.ToJson(static_cast<std::uint64_t>(since.value_or(0)),
                            limit ? std::optional<std::uint64_t>(*limit) : std::nullopt);
    const auto first = log.FirstKept();
    listing["first"] = first ? json(*first) : json(nullptr);
    return listing;
}

void AddDashboard(DevRouter& router) {
    for (const DashboardAsset& asset : DashboardAssets()) {
        // The handler keeps a reference to the asset, not a copy, so the elements of
        // DashboardAssets must live as long as the router. The text goes out with its length, but
        // the content type as a bare pointer, which must therefore end in a null character.
        DevRouter::Handler serve = [&asset](const auto&, auto& response) {
            response.set_content(asset.text.data(), asset.text.size(), asset.contentType.data());
        };
        // The page answers with and without the final slash, and only the first form is listed, so
        // the answer to an unknown endpoint names the dashboard once.
        if (asset.name == "dashboard.html") {
            router.Add("/_dev/", "GET", "the dashboard page", serve);
            router.Add("/_dev", "GET", "the dashboard page", serve, false);
        } else {
            router.Add("/_dev/" + std::string(asset.name), "GET", "a part of the dashboard", serve,
                       false);
        }
    }
}

}  // namespace

// Each handler captures `tools` by value. That copies the references and pointer inside it, not
// the objects they lead to, so the handlers stay valid after this call returns and all of them see
// the same store, clock, log and queue.
void AddDevEndpoints(DevRouter& router, DevTools tools) {
    router.SetAccess(DevAccess(tools.facts, tools.console));
    AddDashboard(router);
    // The optional `reception` function is called anew for each request, so its figures are those
    // of the moment.
    router.Add("/_dev/info", "GET", "the server's version, address, files and request log",
               [tools](const auto&, auto& response) {
                   ReplyJson(response, json{{"version", tools.facts.version},
                                            {"listening", tools.facts.address},
                                            {"open_url", tools.facts.openUrl},
                                            {"base_url", tools.facts.baseUrl},
                                            {"store", tools.facts.store},
                                            {"seed", tools.facts.seed},
                                            {"warning", tools.facts.warning},
                                            {"request_log", tools.log.Holding()},
                                            {"reception",
                                             tools.reception ? tools.reception() : json(nullptr)}});
               });
    router.Add("/_dev/requests", "GET",
               "the request log, ?since=NUMBER or ?before=NUMBER, &limit=COUNT",
               [tools](const auto& request, auto& response) {
                   ReplyJson(response, RequestListing(tools.log, request));
               });
    router.Add("/_dev/requests/clear", "POST", "empty the request log; the store stays as it is",
               [tools](const auto&, auto& response) {
                   tools.log.Clear();
                   ReplyJson(response, json{{"cleared", true}});
               });
    router.Add(
        "/_dev/store", "GET", "everything the store holds", [tools](const auto&, auto& response) {
            // The time is read once, before the store is entered, so the whole view is made for a
            // single moment.
            const std::int64_t now = tools.clock.Now();
            ReplyJson(response,
                      tools.store.WithDatabase([now](Database& db) { return StoreView(db, now); }));
        });
    router.Add("/_dev/seed", "GET", "the store as a seed file, ?download to save it",
               [tools](const auto& request, auto& response) {
                   // Only the export runs inside WithDatabase; turning it into indented text
                   // happens after the store has been left. This dump is strict: text that is not
                   // UTF-8 makes it throw, where ReplyJson would put replacement characters into
                   // it.
                   const SeedData seed = tools.store.WithDatabase(ExportStore);
                   response.status = 200;
                   response.set_content(SeedToJson(seed).dump(4) + "\n", "application/json");
                   // Only the presence of the parameter counts, so ?download=0 saves the file too.
                   if (request.has_param("download")) {
                       response.set_header("Content-Disposition",
                                           "attachment; filename=\"kestrove-seed.json\"");
                   }
               });
    router.Add("/_dev/reset", "POST",
               "put the store back to the seed and clear the log, faults and clock",
               [tools](const auto&, auto& response) {
                   // The log is emptied last, so that entries added while the other three steps
                   // run are cleared as well.
                   tools.faults.Clear();
                   tools.clock.SetOffset(0);
                   tools.store.Reset();
                   tools.log.Clear();
                   ReplyJson(response, json{{"reset", true}});
               });
    router.Add(
        "/_dev/faults", "GET", "the queued faults and the number of requests they will affect",
        [tools](const auto&, auto& response) { ReplyJson(response, tools.faults.Listing()); });
    router.Add(
        "/_dev/faults", "POST", "queue faults for the next requests",
        [tools](const auto& request, auto& response) {
            // The count is taken before the list is moved into the queue. `queued` counts faults
            // and `pending` counts requests: one fault with a count of 5, sent to an empty queue,
            // gives 1 and 5.
            std::vector<Fault> faults = ParseFaults(JsonBody(request, kFaultBody));
            const std::size_t queued = faults.size();
            tools.faults.Add(std::move(faults));
            ReplyJson(response, json{{"queued", queued}, {"pending", tools.faults.Pending()}});
        });
    router.Add("/_dev/faults", "DELETE", "drop the queued faults",
               [tools](const auto&, auto& response) {
                   tools.faults.Clear();
                   ReplyJson(response, json{{"pending", 0}});
               });
    router.Add(
        "/_dev/clock", "GET", "the service's time and offset",
        [tools](const auto&, auto& response) { ReplyJson(response, ClockState(tools.clock)); });
    router.Add("/_dev/clock", "POST", "move the service's time by {\"offset_seconds\": N}",
               [tools](const auto& request, auto& response) {
                   // A refused body throws here, before the reply is built. The reply then reads
                   // the clock again, so it shows the offset in force rather than the number sent.
                   MoveClock(tools.clock, JsonBody(request, kClockBody));
                   ReplyJson(response, ClockState(tools.clock));
               });
}

}  // namespace kestrove::devserver
