/*
 * Carries out a GET through the platform's own HTTP client, under a deadline and a group that can
 * stop it. The base URL is parsed once at construction, and each Get fills a new request from it,
 * runs it under a watch and returns the reply or a failure. When the watch did the stopping, its
 * reason replaces whatever the client returned.
 */
#include "extension/system_transport.h"

#include <exception>
#include <optional>

#include "extension/service_address.h"
#include "platform/system_http.h"

namespace {

class SystemTransport final : public Transport {
public:
    SystemTransport(const std::string& baseUrl, std::chrono::milliseconds deadline,
                    ExchangeGroup* group)
        : baseUrl(baseUrl),
          deadline(deadline),
          group(group),
          address(ParseServiceAddress(baseUrl)) {}

    platform::Outcome<HttpReply> Get(const std::string& target) override {
        // The constructor reports nothing about a URL that did not parse; it shows here, as a
        // failure of each Get.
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
            request.plainAnswerWords = OtherSchemeWords(*address);
            // The watch ends the exchange at its deadline, or when its group
            // is stopped, as it does the HTTP library's.
            platform::SystemHttpStop stop;
            // Declared after stop, so destroyed before it, because the callback holds a reference
            // to stop. The deadline counts from this call, not from construction.
            ExchangeWatch watch(
                ExchangeWatch::Clock::now() + deadline, [&stop] { stop.Stop(); }, group);
            if (watch.StoppedAtOnce()) {
                // Its object is going: not even a connection is begun.
                return StoppedExchange(*watch.Finish(), deadline);
            }
            platform::Outcome<HttpReply> result = platform::SystemHttpGet(request, stop);
            // Asked before the result is used: a stopped exchange is reported with the watch's
            // code, not as the client's own error.
            if (const std::optional<platform::Failure::Code> stoppedBy = watch.Finish()) {
                return StoppedExchange(*stoppedBy, deadline);
            }
            return result;
        } catch (const std::exception& error) {
            return platform::Fail(error.what());
        }
    }

private:
    std::string baseUrl;
    std::chrono::milliseconds deadline;
    ExchangeGroup* group;
    std::optional<ServiceAddress> address;
};

}  // namespace

std::unique_ptr<Transport> OpenSystemTransport(const std::string& baseUrl,
                                               std::chrono::milliseconds deadline,
                                               ExchangeGroup* group) {
    return std::make_unique<SystemTransport>(baseUrl, deadline, group);
}
