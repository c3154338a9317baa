// One accepted connection, plain or TLS, as it passes between the connection
// reception, which waits without a worker until a whole request head has come
// in and checks it (request_head.h), and a worker, which reads the rest of the
// request and answers it. The socket is non-blocking throughout; every wait
// has its deadline. A client of the other scheme (a TLS handshake on the plain
// port, plain HTTP on the TLS port) is told apart by its first byte and
// refused, in plain HTTP, before any head.
#pragma once

#include <httplib.h>
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
#include <openssl/ssl.h>
#else
// A build without OpenSSL (the Windows one) serves plain HTTP only: its TLS
// context and sessions are never made, and their pointers stay null.
struct ssl_ctx_st;
struct ssl_st;
using SSL_CTX = ssl_ctx_st;
using SSL = ssl_st;
#endif

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tools/devserver/server/request_head.h"

namespace kestrove::devserver {

using SteadyClock = std::chrono::steady_clock;

// How long a client may take, counted from when the server began to wait.
struct ConnectionTimes {
    // For the first byte of a request: after the TLS handshake, and between
    // the requests of a connection that is kept open.
    std::chrono::seconds idle;
    // For a whole request, head and body, from its first byte; and for the
    // TLS handshake, from the connection's acceptance.
    std::chrono::seconds arrival;
    // For the client to take each part of an answer.
    std::chrono::seconds write;
};

class ReceivedConnection : public httplib::Stream {
public:
    // Takes `sock`; with `tls`, the connection speaks TLS with that context.
    // Throws std::runtime_error when no TLS session can be made.
    ReceivedConnection(socket_t sock, SSL_CTX* tls, const ConnectionTimes& times);
    ~ReceivedConnection() override;  // frees the TLS session and closes the socket
    ReceivedConnection(const ReceivedConnection&) = delete;
    ReceivedConnection& operator=(const ReceivedConnection&) = delete;

    // --- in the reception, without waiting ---

    enum class Arrival {
        Waiting,  // nothing to do until the socket is ready (WaitingFor) or Deadline passes
        Arrived,  // a whole request head is buffered, within its limits
        Refused,  // to be answered with Refusal() and closed, without reading on
        Ended,    // closed or broken by the client, or out of time: to be closed
    };
    // Takes in what has come (after the TLS handshake, which it carries on),
    // reading at most `room` bytes more; with no room left before the head is
    // whole, it waits and WantsRoom() says so.
    Arrival TakeArrived(SteadyClock::time_point now, std::size_t room);
    bool WantsRoom() const { return wantsRoom_; }
    // The poll() events to wait for.
    short WaitingFor() const;
    // When the reception gives up on the connection unless something comes in.
    SteadyClock::time_point Deadline() const;
    // The bytes it holds: the head as far as it has come, and anything after it.
    std::size_t HeldBytes() const { return buffer_.size(); }
    // Once Arrived: the bytes the request brings, its head and the body it
    // announces (unless the body is too large to be read at all).
    std::uint64_t RequestBytes() const;

    // Why the request is answered with a refusal without being read on: set
    // when it was Refused, or by the reception (Refuse).
    const std::optional<HeadRefusal>& Refusal() const { return refusal_; }
    void Refuse(HeadRefusal refusal) { refusal_ = std::move(refusal); }
    // The head as far as it has come, for the log of a refusal.
    std::string_view Head() const { return std::string_view(buffer_).substr(handedOut_); }

    // Bytes of the reception's budget that the request holds while it is answered.
    void HoldAnsweringBytes(std::size_t bytes) { answeringBytes_ = bytes; }
    std::size_t ReleaseAnsweringBytes() { return std::exchange(answeringBytes_, 0); }

    // Ends the connection gently: the server's side is closed at once and
    // what the client still sends is read and dropped for a short while, so
    // that it reads the whole answer rather than a reset. Discard is then
    // called as data comes in, and true once the connection can be closed.
    void BeginClosing(SteadyClock::time_point now);
    bool IsClosing() const { return closing_; }
    bool Discard(SteadyClock::time_point now);

    // Back from a worker that kept it open: waiting for the next request.
    void AwaitNextRequest(SteadyClock::time_point now);

    // --- on a worker, answering one request ---

    // Lets the request read at most `mostBytes` (head and body); past them
    // the connection reads as ended and Overran() is true. Returns how many
    // requests the connection has carried, this one included.
    std::size_t BeginRequest(std::size_t mostBytes);
    bool Overran() const { return overran_; }
    socket_t Socket() const { return sock_; }

    bool is_readable() const override;
    bool is_writable() const override;
    // Reads what is buffered, or waits for more until the request's deadline.
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

private:
    enum class Read { Some, Blocked, WantsWrite, Ended };
    // One non-blocking read of at most `most` bytes into the buffer.
    Read ReadSome(std::size_t most);
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    // Before the TLS handshake: false while it cannot go on (WaitingFor and
    // Deadline say what it waits for), with `arrival` what then becomes of it.
    bool Handshake(SteadyClock::time_point now, Arrival& arrival);
#endif
    std::size_t Buffered() const {
        return buffer_.size() - handedOut_;
    }
    // Lets a large buffer go once its bytes are handed out.
    void ReleaseBuffer();
    // Waits until the socket is ready for `events` or `deadline` passes.
    bool WaitUntilReady(short events, SteadyClock::time_point deadline) const;

    const socket_t sock_;
    const bool tlsPort_;  // it came to the port that speaks TLS
    SSL* tls_ = nullptr;  // null: it speaks plain HTTP (also a plain client of the TLS port)
    const ConnectionTimes times_;
    bool handshaken_ = false;
    bool firstByteSeen_ = false;  // by the TLS port, before the handshake
    bool wantsWrite_ = false;     // the TLS session waits to send before it can go on
    bool wantsRoom_ = false;

    std::string buffer_;         // bytes read and not yet handed out, from handedOut_
    std::size_t handedOut_ = 0;  // bytes of buffer_ already read by the request
    RequestHeadScan head_;       // of the head that begins at handedOut_, in the reception
    std::optional<HeadRefusal> refusal_;
    std::size_t answeringBytes_ = 0;

    SteadyClock::time_point waitingSince_;
    std::optional<SteadyClock::time_point> requestStarted_;  // its first byte's arrival

    std::size_t requests_ = 0;
    std::size_t requestBytesLeft_ = 0;
    bool overran_ = false;

    bool closing_ = false;
    SteadyClock::time_point closingUntil_;
    std::size_t discardLeft_ = 0;
};

}  // namespace kestrove::devserver
