#include "tools/devserver/server/http_server.h"

#include <stdexcept>

#include "tools/devserver/server/connection_sockets.h"
#include "tools/devserver/server/large_blocks.h"

namespace kestrove::devserver {

namespace {

// Workers answer requests that have come in whole; a thousand clients at once,
// some of them held up by delay faults, are all answered rather than left
// waiting behind each other.
constexpr std::size_t kWorkers = 64;
// How long a TLS connection may stay quiet before each request. A client may
// check the certificate between the handshake and its request, and the first
// check of a Windows process takes seconds where its code is emulated (4.4 s
// measured with Wine on qemu). A quiet connection holds no worker meanwhile.
constexpr time_t kTlsQuietSeconds = 30;
// A request, head and body, must come in whole within this time of its first
// byte (and a TLS handshake within it of the connection): far more than any
// client that is not stalling takes for the largest request.
constexpr auto kArrivalTime = std::chrono::seconds(10);
// What a request may bring, head and body, as the reception has checked its head.
constexpr std::size_t kMostRequestBytes =
    kMostRequestLineBytes + kMostHeaderFieldBytes + kMostBodyBytes;
// The library refuses a longer request line itself, without its reason.
static_assert(CPPHTTPLIB_REQUEST_URI_MAX_LENGTH == kMostRequestLineBytes);
// Of a refused request's target, the log keeps a part at most.
constexpr std::size_t kMostSketchedBytes = kMostLoggedEntryBytes;

// Each request is answered from start to end by one worker.
thread_local ReceivedConnection* answering = nullptr;
thread_local bool closeAfterAnswer = false;

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
SSL_CTX* MakeTlsContext(const TlsFiles& files) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context) {
        SSL_CTX_set_options(context,
                            SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        if (SSL_CTX_use_certificate_chain_file(context, files.certificate.c_str()) == 1 &&
            SSL_CTX_use_PrivateKey_file(context, files.key.c_str(), SSL_FILETYPE_PEM) == 1 &&
            SSL_CTX_check_private_key(context) == 1) {
            return context;
        }
        SSL_CTX_free(context);
    }
    throw std::runtime_error("the certificate " + files.certificate + " and the key " + files.key +
                             " cannot be used together for TLS");
}
#else
SSL_CTX* MakeTlsContext(const TlsFiles&) {
    // The Windows build has no TLS library of its own to serve with.
    throw std::runtime_error(
        "this build serves plain HTTP only; --tls-cert needs the Linux build of "
        "kestrove-devserver");
}
#endif

// `response` whole, saying that the connection closes after it: in TLS where
// the connection speaks it, in plain bytes to a client of the other scheme.
void WriteClosingAnswer(httplib::Stream& connection, const httplib::Response& response) {
    std::string answer = "HTTP/1.1 " + std::to_string(response.status) + " " +
                         httplib::detail::status_message(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        answer += name + ": " + value + "\r\n";
    }
    answer += "Content-Length: " + std::to_string(response.body.size()) +
              "\r\nConnection: close\r\n\r\n" + response.body;
    for (std::size_t sent = 0; sent < answer.size();) {
        const ssize_t written = connection.write(answer.data() + sent, answer.size() - sent);
        if (written <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(written);
    }
}

// The library's task queue, which it makes when listening begins and gives
// every accepted socket: the reception takes them, and stops with it.
class ReceptionQueue : public httplib::TaskQueue {
public:
    explicit ReceptionQueue(ConnectionReception& reception) : reception_(reception) {}
    void enqueue(std::function<void()> admit) override { admit(); }
    void shutdown() override { reception_.Stop(); }

private:
    ConnectionReception& reception_;
};

}  // namespace

HttpServer::HttpServer(const std::optional<TlsFiles>& tls) {
    ReturnLargeBlocksWhenFreed();
    if (tls) {
        tls_ = MakeTlsContext(*tls);
        set_keep_alive_timeout(kTlsQuietSeconds);
    }
    new_task_queue = [this] {
        const ConnectionTimes times{std::chrono::seconds(keep_alive_timeout_sec_), kArrivalTime,
                                    std::chrono::seconds(write_timeout_sec_)};
        reception_ = std::make_unique<ConnectionReception>(
            [this](ReceivedConnection& connection) { return AnswerOne(connection); }, tls_, times,
            kWorkers);
        return new ReceptionQueue(*reception_);
    };
    set_post_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        if (closeAfterAnswer) {
            response.headers.erase("Keep-Alive");
            response.set_header("Connection", "close");
        }
        if (addHeaders_) {
            addHeaders_(request, response);
        }
    });
}

void HttpServer::SetAnswerHeaders(httplib::Server::Handler addHeaders) {
    addHeaders_ = std::move(addHeaders);
}

void HttpServer::SetRefusalAnswer(RefusalAnswer answer) {
    refusalAnswer_ = std::move(answer);
}

ConnectionReception::Holding HttpServer::Held() const {
    return reception_ ? reception_->Held() : ConnectionReception::Holding{};
}

HttpServer::~HttpServer() {
    reception_.reset();
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    SSL_CTX_free(tls_);
#endif
}

void HttpServer::AbortConnection() {
    if (answering) {
        httplib::detail::shutdown_socket(answering->Socket());
    }
}

void HttpServer::CloseAfterAnswer() {
    closeAfterAnswer = true;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    reception_->Admit(sock);
    return true;
}

bool HttpServer::AnswerOne(ReceivedConnection& connection) {
    if (const std::optional<HeadRefusal>& refusal = connection.Refusal()) {
        AnswerRefusal(connection, *refusal);
        return false;
    }
    answering = &connection;
    closeAfterAnswer = false;
    // Never more requests on one connection than the answers' Keep-Alive says.
    const bool last = connection.BeginRequest(kMostRequestBytes) >= keep_alive_max_count_;
    bool closedByClient = false;
    const bool answered = process_request(connection, last, closedByClient, nullptr);
    answering = nullptr;
    return answered && !last && !closedByClient && !closeAfterAnswer && !connection.Overran();
}

void HttpServer::AnswerRefusal(ReceivedConnection& connection, const HeadRefusal& refusal) {
    httplib::Response response;
    response.status = refusal.status;
    try {
        RefusedRequest refused{refusal, {}};
        if (refusal.cause == HeadRefusal::Cause::Head ||
            refusal.cause == HeadRefusal::Cause::Budget) {
            refused.head = SketchHead(connection.Head(), kMostSketchedBytes);
        }
        if (refusalAnswer_) {
            refusalAnswer_(refused, response);
        }
    } catch (const std::exception&) {
        // Out of memory: the refusal goes out all the same, with its reason alone.
        response = httplib::Response();
        response.status = refusal.status;
        response.set_content(refusal.reason, "text/plain");
    }
    WriteClosingAnswer(connection, response);
}

}  // namespace kestrove::devserver
