// Turns the body of a service answer into a JSON value. Any body is treated as
// hostile: it may be cut short, be no JSON at all, carry text that is not
// UTF-8, or nest deep enough to exhaust the stack of a recursive reader.
#pragma once

#include <memory>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// Deeper nesting is rejected as not JSON: the serializer of expression 0 is
// recursive, and this bounds its stack use.
constexpr int kMaxAnswerDepth = 512;

// The body up to its first NUL byte, parsed strictly as one JSON value. A body
// that is valid UTF-8 is read as UTF-8; any other body is read with each byte
// as the character of the same code (U+0000 to U+00FF), so that a service that
// sends Latin-1 is still understood. Null when the body is not JSON.
std::unique_ptr<nlohmann::json> ParseResponse(std::string_view body);
