// Signing and sending one request. What is sent is what is signed: the
// transport does not encode the path again, so a plus sign that the
// percent-encoder wrote for a blank reaches the service as a plus sign.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "extension/base_url.h"
#include "extension/extension.h"
#include "extension/service_address.h"
#include "extension/transport.h"
#include "md5/md5.h"
#include "platform/unicode.h"
#include "sdk/ascii_case.h"
#include "sdk/diagnostics.h"

namespace {

// The request target as it goes on the wire. Every byte is sent as signed,
// except those that would break the request line: a blank, a control or a byte
// above 0x7F, which can only come from a game ID typed into the property.
std::string WireTarget(const std::string& signedTarget) {
    std::string wire;
    wire.reserve(signedTarget.size());
    for (const char c : signedTarget) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            wire.push_back('%');
            wire.push_back(platform::kUpperHexDigits[byte >> 4]);
            wire.push_back(platform::kUpperHexDigits[byte & 0x0F]);
        } else {
            wire.push_back(c);
        }
    }
    return wire;
}

// A request that got no answer says why, and where it was sent, where the
// game's author can see it; the condition still fires, with no body to read.
// The address is the one tried, port and all, so that a wrong base URL shows,
// with where it came from when that was not the base URL; one that cannot be
// parsed is named by the failure itself.
void TraceNoAnswer(RequestType type, const std::string& error,
                   const RequestDestination& destination) noexcept {
    try {
        const std::optional<ServiceAddress> address = ParseServiceAddress(destination.url);
        std::string tried = address ? " at " + AddressUrl(*address) : std::string();
        if (address && !destination.source.empty()) {
            tried += " (from " + destination.source + ")";
        }
        Edif::DebugLog(Edif::kLogWarning, "KestroveGameAPI: the %s request got no answer: %s%s\n",
                       Edif::WideToUtf8(RequestTypeName(type)).c_str(),
                       error.empty() ? "no reason given" : error.c_str(), tried.c_str());
    } catch (...) {
    }
}

// A port of the local service that speaks TLS answers a plain request with a
// refusal that says so in a header; the refusal is delivered as any answer,
// and the game's author is told what it means.
void TraceOtherScheme(RequestType type, const HttpReply& reply,
                      const RequestDestination& destination) noexcept {
    try {
        const std::optional<ServiceAddress> address = ParseServiceAddress(destination.url);
        const bool saysTls =
            std::any_of(reply.headers.begin(), reply.headers.end(),
                        [](const std::pair<std::string, std::string>& field) {
                            return Edif::EqualsIgnoringCase(field.first, "X-Kestrove-Scheme") &&
                                   Edif::EqualsIgnoringCase(field.second, "https");
                        });
        if (!address || address->secure || !saysTls) {
            return;
        }
        Edif::DebugLog(
            Edif::kLogWarning, "KestroveGameAPI: the %s request was refused: %s (HTTP %d) at %s\n",
            Edif::WideToUtf8(RequestTypeName(type)).c_str(), OtherSchemeWords(*address).c_str(),
            reply.status, AddressUrl(*address).c_str());
    } catch (...) {
    }
}

}  // namespace

WideString Extension::SignRequest(const WideString& pathAndQuery,
                                  const ConfigSnapshot& config) const {
    const std::string digest =
        kestrove::Md5Hex(Edif::WideToAnsi(config.baseUrl + pathAndQuery + config.privateKey));
    WideString signedText = pathAndQuery + WIDE("&signature=");
    signedText.append(digest.begin(), digest.end());
    return signedText;
}

std::unique_ptr<ApiResponse> Extension::SendRequest(const WideString& pathAndQuery,
                                                    RequestType type,
                                                    const ConfigSnapshot& config) {
    // Made before anything else, so that every later failure (an unreachable
    // host, a time-out, running out of memory) still leaves an answer of the
    // request's type.
    auto response = std::make_unique<ApiResponse>(type);
    RequestDestination destination;
    try {
        // Signed with the base URL wherever it goes.
        destination = DestinationOf(Edif::WideToAnsi(config.baseUrl));
        const std::string target = WireTarget(Edif::WideToAnsi(SignRequest(pathAndQuery, config)));
        response->result =
            OpenTransport(destination.url, std::chrono::milliseconds(kExchangeDeadline), &exchanges)
                ->Get(target);
    } catch (const std::exception& error) {
        response->result = platform::Fail(error.what());
    } catch (...) {
        response->result = platform::Failure{};
    }
    // One stopped at destruction goes unsaid: the destruction says how many it stopped.
    if (response->result.ok()) {
        TraceOtherScheme(type, response->result.value(), destination);
    } else if (response->result.code() != platform::Failure::Code::Cancelled) {
        TraceNoAnswer(type, response->result.reason(), destination);
    }
    return response;
}
