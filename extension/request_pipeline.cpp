// Signing and sending one request. What is sent is what is signed: the
// client's own path encoding is off, so a plus sign that the percent-encoder
// wrote for a blank reaches the service as a plus sign.
#include <cstdint>
#include <string>

#include <httplib.h>

#include "extension/extension.h"
#include "md5/md5.h"
#include "platform/unicode.h"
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
    // host, a time-out, running out of memory while the body is read) still
    // leaves an answer of the request's type.
    auto response = std::make_unique<ApiResponse>(type);
    try {
        response->result = std::make_unique<httplib::Result>(nullptr, httplib::Error::Unknown);
        const std::string target = WireTarget(Edif::WideToAnsi(SignRequest(pathAndQuery, config)));
        // One client per request, at the library's defaults but for the path
        // encoding; it is closed when this returns, so no connection is reused.
        httplib::Client client(Edif::WideToAnsi(config.baseUrl));
        client.set_url_encode(false);
        if (client.is_valid()) {
            *response->result = client.Get(target);
        }
    } catch (...) {
    }
    return response;
}
