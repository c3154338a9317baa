// Answering one request under "/api/game/v1_2/": decoding its query, finding
// its game, checking its signature and running its endpoint in a transaction
// of its own.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "tools/devserver/base/service_clock.h"
#include "tools/devserver/store/service_store.h"

namespace kestrove::devserver {

struct ApiAnswer {
    int status = 200;
    std::string body;                     // {"response": {...}}
    std::string signature = "unchecked";  // "valid", "invalid", "missing" or "unchecked"
    nlohmann::json signatureHint;         // why an invalid signature failed (signature_hint.h)
    bool success = false;
    std::string message;      // of a refusal
    std::string explanation;  // what the message cannot say, for the developer; "" when none
};

// `target` is the request target as it arrived, `requestHost` its Host header;
// `baseUrl` is what clients sign with.
ApiAnswer AnswerApiRequest(ServiceStore& store, const ServiceClock& clock, std::string_view baseUrl,
                           std::string_view target, std::string_view requestHost);

// {"response": {"success": "false", "message": message}} as text.
std::string FailureBody(const std::string& message);

}  // namespace kestrove::devserver
