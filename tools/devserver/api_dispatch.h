// Answering one request under "/api/game/v1_2/": decoding its query, finding
// its game, checking its signature and running its endpoint in a transaction
// of its own.
#pragma once

#include <string>
#include <string_view>

#include "tools/devserver/service_clock.h"
#include "tools/devserver/service_store.h"

namespace kestrove::devserver {

struct ApiAnswer {
    int status = 200;
    std::string body;                     // {"response": {...}}
    std::string signature = "unchecked";  // "valid", "invalid", "missing" or "unchecked"
    bool success = false;
};

// `target` is the request target as it arrived; `baseUrl` is what clients sign with.
ApiAnswer AnswerApiRequest(ServiceStore& store, const ServiceClock& clock, std::string_view baseUrl,
                           std::string_view target);

// {"response": {"success": "false", "message": message}} as text.
std::string FailureBody(const std::string& message);

}  // namespace kestrove::devserver
