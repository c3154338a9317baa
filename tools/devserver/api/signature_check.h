// The check of a request's signature: the MD5 of the base URL the client signs
// with, the request target up to "&signature=", and the game's private key.
#pragma once

#include <string>
#include <string_view>

namespace kestrove::devserver {

enum class SignatureVerdict { Valid, Invalid, Missing };

// `target` is the request target exactly as it arrived on the request line.
SignatureVerdict CheckSignature(std::string_view baseUrl, std::string_view target,
                                std::string_view privateKey);

// The signature a client must send for `unsignedTarget` (what precedes "&signature=").
std::string ExpectedSignature(std::string_view baseUrl, std::string_view unsignedTarget,
                              std::string_view privateKey);

const char* VerdictName(SignatureVerdict verdict);

}  // namespace kestrove::devserver
