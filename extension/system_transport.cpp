#include "extension/system_transport.h"

#include <exception>
#include <optional>

#include "extension/service_address.h"
#include "platform/network.h"

namespace {

class SystemTransport final : public Transport {
public:
    SystemTransport(const std::string& baseUrl, std::chrono::milliseconds deadline)
        : baseUrl(baseUrl), deadline(deadline), address(ParseServiceAddress(baseUrl)) {}

    TransportResult Get(const std::string& target) override {
        TransportResult outcome;
        if (!address) {
            outcome.error = "the base URL \"" + baseUrl + "\" is not one the client can use";
            return outcome;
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
            platform::SystemHttpResult result = platform::SystemHttpGet(request);
            if (result.overdue) {
                outcome.error = DeadlineWords(deadline);
            } else if (result.reply) {
                outcome.reply = HttpReply{result.reply->status, std::move(result.reply->headers),
                                          std::move(result.reply->body)};
            } else {
                outcome.error = std::move(result.error);
            }
        } catch (const std::exception& error) {
            outcome.reply.reset();
            outcome.error = error.what();
        }
        return outcome;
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
