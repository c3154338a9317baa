// The JSON answers of the developer endpoints.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

namespace kestrove::devserver {

void ReplyJson(httplib::Response& response, const nlohmann::json& body, int status = 200);

// {"error": "METHOD PATH: problem"}, naming the endpoint and what is wrong.
void ReplyError(httplib::Response& response, const httplib::Request& request,
                const std::string& problem, int status);

}  // namespace kestrove::devserver
