// One finished request: its kind, what the transport brought back, and the
// condition that its delivery generates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "extension/answer_kinds.h"
#include "extension/transport.h"

struct ApiResponse {
    explicit ApiResponse(RequestType type);
    ~ApiResponse();
    ApiResponse(const ApiResponse&) = delete;
    ApiResponse& operator=(const ApiResponse&) = delete;

    // The HTTP response's body, or null when no response was received.
    const std::string* Body() const;
    // The body parsed as JSON, once, on first use; null when there is no body or
    // it is not JSON. The body never changes, so the cached value is what a
    // fresh parse would give.
    const nlohmann::json* Parsed() const;

    RequestType type;
    // No reply, and no reason, until SendRequest fills it.
    platform::Outcome<HttpReply> result;
    std::int32_t conditionId = 0;
    bool trigger = false;

private:
    mutable bool parseDone = false;
    mutable std::unique_ptr<nlohmann::json> parsed;
};
