#include "extension/system_transport.h"

#include <exception>
#include <optional>

#include "extension/service_address.h"
#include "platform/system_http.h"

namespace {

class SystemTransport final : public Transport {
public:
    SystemTransport(const std::string& baseUrl, std::chrono::milliseconds deadline)
        : baseUrl(baseUrl), deadline(deadline), address(ParseServiceAddress(baseUrl)) {}

    platform::Outcome<HttpReply> Get(const std::string& target) override {
        if (!address) {
            return platform::Fail("the base URL \"" + baseUrl + "\" is not one the client can use");
        }
        try {
            platform::SystemHttpRequest request;
            request.secure = address->secure;
            request.host = address->host;
            request.port = address->port;
            request.target = target;
            request.connectTimeout = kConnectTimeout;
            request.sendTimeout = kReadWriteTimeout;
            request.receiveTimeout = kReadWriteTimeout;
            request.deadline = std::chrono::steady_clock::now() + deadline;
            platform::Outcome<HttpReply> result = platform::SystemHttpGet(request);
            if (result.code() == platform::Failure::Code::DeadlineExceeded) {
                // In the words every transport uses for it.
                return platform::Fail(DeadlineWords(deadline), result.code());
            }
            return result;
        } catch (const std::exception& error) {
            return platform::Fail(error.what());
        }
    }

private:
    std::string baseUrl;
    std::chrono::milliseconds deadline;
    std::optional<ServiceAddress> address;
};

}  // namespace

std::unique_ptr<Transport> OpenSystemTransport(const std::string& baseUrl,
                                               std::chrono::milliseconds deadline) {
    return std::make_unique<SystemTransport>(baseUrl, deadline);
}
