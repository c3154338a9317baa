/*
 * Builds the compact JSON answers of the developer endpoints. ReplyError goes through ReplyJson,
 * so a request path that is not UTF-8 is sent with replacement characters instead of making the
 * error answer itself throw.
 */
#include "tools/devserver/dev/dev_reply.h"

namespace kestrove::devserver {

void ReplyJson(httplib::Response& response, const nlohmann::json& body, int status) {
    response.status = status;
    // Targets and answers in the log are not always UTF-8.
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                         "application/json");
}

void ReplyError(httplib::Response& response, const httplib::Request& request,
                const std::string& problem, int status) {
    ReplyJson(response,
              nlohmann::json{{"error", request.method + " " + request.path + ": " + problem}},
              status);
}

}  // namespace kestrove::devserver
