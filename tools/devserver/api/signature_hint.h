// Why a signature most likely did not match, for the request log and the
// dashboard: what the server signed (secrets masked), with what base URL, and
// the usual mistakes told apart where the request itself shows them (a client
// built for another address, such as localhost against 127.0.0.1, a slash
// after the base URL, capital hexadecimal digits, an empty or a different private key).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

namespace kestrove::devserver {

// {"signed_text", "base_url", "request_host", "hint", "brief"} for a request
// whose signature is invalid; "brief" says the hint in a few words, for the
// console's line. `requestHost` is its Host header, the address the
// client sent it to; `target` is the target as it arrived.
nlohmann::json ExplainInvalidSignature(std::string_view baseUrl, std::string_view requestHost,
                                       std::string_view target, std::string_view privateKey,
                                       std::int64_t gameId);

}  // namespace kestrove::devserver
