#include "extension/http_transport.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>

#include <httplib.h>

#include "extension/exchange_watch.h"
#include "extension/service_address.h"
#include "platform/broken_pipes.h"
#include "platform/socket_shortage.h"
#include "platform/socket_stopper.h"

// The settings every transport keeps are this library's defaults.
static_assert(CPPHTTPLIB_CONNECTION_TIMEOUT_SECOND == kConnectTimeout.count());
static_assert(CPPHTTPLIB_READ_TIMEOUT_SECOND == kReadWriteTimeout.count());
static_assert(CPPHTTPLIB_WRITE_TIMEOUT_SECOND == kReadWriteTimeout.count());

namespace {

std::string ErrorWords(httplib::Error error) {
    const char* words = "the request failed";
    switch (error) {
        case httplib::Error::Connection:
            words = "could not connect to the server";
            break;
        case httplib::Error::ConnectionTimeout:
            words = "the connection timed out";
            break;
        case httplib::Error::Read:
            words = "the answer could not be read (the connection was closed, or a read timed out)";
            break;
        case httplib::Error::Write:
            words = "the request could not be sent";
            break;
        case httplib::Error::SSLConnection:
            words = "the secure connection could not be made";
            break;
        case httplib::Error::SSLLoadingCerts:
            words = "the system's trusted certificates could not be loaded";
            break;
        case httplib::Error::SSLServerVerification:
            words = "the server's certificate was refused";
            break;
        default:
            break;
    }
    return std::string(words) + " (" + httplib::to_string(error) + ")";
}

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
// OpenSSL shows each record's header as it reads it, before it refuses one: a
// server on a port of plain HTTP answers the handshake with "HTTP/1.1 400 ...",
// which no TLS record begins with.
void NotePlainAnswer(int written, int, int contentType, const void* bytes, std::size_t length, SSL*,
                     void* plainAnswer) {
    if (written == 0 && contentType == SSL3_RT_HEADER && length >= 5 &&
        std::memcmp(bytes, "HTTP/", 5) == 0) {
        *static_cast<bool*>(plainAnswer) = true;
    }
}

// Verification is the library's default and stays on in every build; the
// certificate must chain to the system's trusted roots (OpenSSL's default
// paths, which honour SSL_CERT_FILE and SSL_CERT_DIR). OpenSSL checks the host
// name as well while it verifies the chain, by the rules of RFC 6125; the
// library's own check, which also runs, would accept the common name of a
// certificate whose subjectAltName names only other hosts.
//
// `plainAnswer` is set when the server answered the handshake in plain HTTP.
std::unique_ptr<httplib::SSLClient> TlsClient(const ServiceAddress& address, bool* plainAnswer) {
    auto client = std::make_unique<httplib::SSLClient>(address.host, address.port);
    client->enable_server_certificate_verification(true);
    SSL_CTX* context = client->ssl_context();
    if (context == nullptr) {
        return client;  // not valid; refused below
    }
    SSL_CTX_set_msg_callback(context, NotePlainAnswer);
    SSL_CTX_set_msg_callback_arg(context, plainAnswer);
    X509_VERIFY_PARAM* verify = SSL_CTX_get0_param(context);
    if (X509_VERIFY_PARAM_set1_ip_asc(verify, address.host.c_str()) != 1 &&
        X509_VERIFY_PARAM_set1_host(verify, address.host.c_str(), address.host.size()) != 1) {
        return nullptr;
    }
    return client;
}

// Why the certificate was refused, as OpenSSL says it.
std::string VerificationWords(const httplib::SSLClient& client, const std::string& host) {
    const long result = client.get_openssl_verify_result();
    if (result != X509_V_OK) {
        return X509_verify_cert_error_string(result);
    }
    return "it is not for " + host;
}
#endif

class HttpTransport final : public Transport {
public:
    HttpTransport(const std::string& baseUrl, std::chrono::milliseconds deadline,
                  ExchangeGroup* group)
        : deadline(deadline), group(group) {
        try {
            address = ParseServiceAddress(baseUrl);
            if (address && !address->secure) {
                client = std::make_unique<httplib::ClientImpl>(address->host, address->port);
            }
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
            if (address && address->secure) {
                tlsClient = TlsClient(*address, &plainAnswer).release();
                client.reset(tlsClient);
            }
#endif
        } catch (...) {
            client.reset();
        }
        if (client == nullptr || !client->is_valid()) {
            unusable = "the base URL \"" + baseUrl + "\" is not one the client can use";
        } else {
            client->set_url_encode(false);
        }
    }

    platform::Outcome<HttpReply> Get(const std::string& target) override {
        if (!unusable.empty()) {
            return platform::Fail(unusable);
        }
        try {
            platform::QuietBrokenPipes quiet;
            // The watch ends the exchange at its deadline, or when its group
            // is stopped, by shutting its socket down, whatever the library is
            // waiting for at the time.
            platform::SocketStopper stopper;
            bool socketMade = false;
            client->set_socket_options([&stopper, &socketMade](socket_t socket) {
                socketMade = true;
                stopper.Track(static_cast<std::uintptr_t>(socket));
            });
            ExchangeWatch watch(
                ExchangeWatch::Clock::now() + deadline, [&stopper] { stopper.Stop(); }, group);
            if (watch.StoppedAtOnce()) {
                // Its object is going: not even a connection is begun.
                client->set_socket_options(nullptr);
                return StoppedExchange(*watch.Finish(), deadline);
            }
            httplib::Result result = client->Get(target);
            // Before anything else on this thread can make a socket call.
            const std::string shortage = socketMade ? std::string() : platform::SocketShortage();
            const std::optional<platform::Failure::Code> stoppedBy = watch.Finish();
            client->set_socket_options(nullptr);
            if (stoppedBy) {
                return StoppedExchange(*stoppedBy, deadline);
            }
            if (!result) {
                return FailureOf(result.error(), shortage);
            }
            HttpReply reply;
            reply.status = result->status;
            reply.headers.assign(result->headers.begin(), result->headers.end());
            reply.body = std::move(result->body);
            return reply;
        } catch (const std::exception& error) {
            // Out of memory while the body is read: no reply to hand on.
            return platform::Fail(error.what());
        }
    }

private:
    platform::Failure FailureOf(httplib::Error error, const std::string& shortage) const {
        if (!shortage.empty()) {
            // The library says only that it could not connect.
            return platform::Fail("no socket could be made: " + shortage + " (" +
                                  httplib::to_string(error) + ")");
        }
        std::string words = ErrorWords(error);
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
        if (tlsClient != nullptr && error == httplib::Error::SSLServerVerification) {
            words += ": " + VerificationWords(*tlsClient, address->host);
        }
        if (tlsClient != nullptr && plainAnswer) {
            words = OtherSchemeWords(*address) + " (" + httplib::to_string(error) + ")";
        }
#endif
        return platform::Fail(std::move(words));
    }

    std::chrono::milliseconds deadline;
    ExchangeGroup* group;
    std::optional<ServiceAddress> address;
    // One client per request: it is closed with the transport, so no
    // connection is ever reused.
    std::unique_ptr<httplib::ClientImpl> client;
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    httplib::SSLClient* tlsClient = nullptr;  // the same client, when it speaks TLS
    bool plainAnswer = false;                 // its handshake was answered in plain HTTP
#endif
    std::string unusable;
};

}  // namespace

std::unique_ptr<Transport> OpenHttpTransport(const std::string& baseUrl,
                                             std::chrono::milliseconds deadline,
                                             ExchangeGroup* group) {
    return std::make_unique<HttpTransport>(baseUrl, deadline, group);
}
