#include "extension/api_response.h"

#include <nlohmann/json.hpp>

#include "extension/parse_response.h"

ApiResponse::ApiResponse(RequestType type) : type(type) {}

ApiResponse::~ApiResponse() = default;

const std::string* ApiResponse::Body() const {
    return result.ok() ? &result->body : nullptr;
}

const nlohmann::json* ApiResponse::Parsed() const {
    if (!parseDone) {
        // Marked first so that a body that cannot be parsed is not tried again
        // by every expression of the event.
        parseDone = true;
        if (const std::string* body = Body())
            parsed = ParseResponse(*body);
    }
    return parsed.get();
}
