// The library's server the service answers through, plain HTTP or TLS with a
// certificate of the developer's, with connections received as
// connection_reception.h describes rather than one worker per connection.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tools/devserver/base/byte_budgets.h"
#include "tools/devserver/server/connection_reception.h"
#include "tools/devserver/server/request_head.h"

namespace kestrove::devserver {

// The certificate (PEM, with its chain) and private key of a server that speaks TLS.
struct TlsFiles {
    std::string certificate;
    std::string key;
};

// A request refused before it was parsed, with what its head showed of it
// (nothing for a client of the other scheme, which sent no head).
struct RefusedRequest {
    HeadRefusal refusal;
    HeadSketch head;
};

class HttpServer : public httplib::Server {
public:
    // With `tls` it speaks TLS; std::runtime_error when the files cannot be used.
    explicit HttpServer(const std::optional<TlsFiles>& tls);
    ~HttpServer() override;

    // From inside a request's handler: shuts its connection down at once, so
    // that the client reads the end of the stream and no answer.
    static void AbortConnection();
    // From inside a request's handler: the connection closes once the answer
    // is sent (which says so), as when part of the request was left unread.
    static void CloseAfterAnswer();

    // Adds header fields to every answer just before it is sent (in place of
    // the library's post-routing handler, which this server uses itself).
    void SetAnswerHeaders(httplib::Server::Handler addHeaders);
    // Makes the answer to a refused request, on a worker: its status is set
    // already; the connection closes after it.
    using RefusalAnswer = std::function<void(const RefusedRequest&, httplib::Response&)>;
    void SetRefusalAnswer(RefusalAnswer answer);

    // What requests hold of the reception's budgets now; any thread.
    ConnectionReception::Holding Held() const;

private:
    // The library's loop hands each accepted socket here, on its own thread:
    // it goes to the reception, which waits for its request.
    bool process_and_close_socket(socket_t sock) override;
    bool AnswerOne(ReceivedConnection& connection);
    void AnswerRefusal(ReceivedConnection& connection, const HeadRefusal& refusal);

    httplib::Server::Handler addHeaders_;
    RefusalAnswer refusalAnswer_;
    SSL_CTX* tls_ = nullptr;
    std::unique_ptr<ConnectionReception> reception_;  // made when listening begins
};

}  // namespace kestrove::devserver
