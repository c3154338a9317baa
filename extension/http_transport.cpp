#include "extension/http_transport.h"

#include <exception>

#include <httplib.h>

namespace {

class HttpTransport final : public Transport {
public:
    explicit HttpTransport(const std::string& baseUrl) {
        try {
            // The client refuses a scheme it does not speak by throwing.
            client = std::make_unique<httplib::Client>(baseUrl);
            client->set_url_encode(false);
        } catch (...) {
            client.reset();
        }
        if (client == nullptr || !client->is_valid()) {
            unusable = "the base URL \"" + baseUrl + "\" is not one the client can use";
        }
    }

    TransportResult Get(const std::string& target) override {
        TransportResult outcome;
        if (!unusable.empty()) {
            outcome.error = unusable;
            return outcome;
        }
        try {
            httplib::Result result = client->Get(target);
            if (!result) {
                outcome.error = httplib::to_string(result.error());
                return outcome;
            }
            HttpReply reply;
            reply.status = result->status;
            reply.headers.assign(result->headers.begin(), result->headers.end());
            reply.body = std::move(result->body);
            outcome.reply = std::move(reply);
        } catch (const std::exception& error) {
            // Out of memory while the body is read: no reply to hand on.
            outcome.reply.reset();
            outcome.error = error.what();
        }
        return outcome;
    }

private:
    // One client per request: it is closed with the transport, so no
    // connection is ever reused.
    std::unique_ptr<httplib::Client> client;
    std::string unusable;
};

}  // namespace

std::unique_ptr<Transport> OpenHttpTransport(const std::string& baseUrl) {
    return std::make_unique<HttpTransport>(baseUrl);
}
