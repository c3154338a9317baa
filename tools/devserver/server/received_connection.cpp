#include "tools/devserver/server/received_connection.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "tools/devserver/server/connection_sockets.h"

namespace kestrove::devserver {

namespace {

// The reception keeps at most this much of a request head; a longer head (a
// query of half a million characters) is read on by a worker, within its time.
constexpr std::size_t kMostWaitingBytes = 16 * 1024;
constexpr std::size_t kReadChunk = 16 * 1024;
// What a closing connection reads and drops at most, and for how long.
constexpr std::size_t kMostDiscardedBytes = 16 << 20;
constexpr auto kDiscardTime = std::chrono::seconds(2);

}  // namespace

ReceivedConnection::ReceivedConnection(socket_t sock, SSL_CTX* tls, const ConnectionTimes& times)
    : sock_(sock), times_(times), waitingSince_(SteadyClock::now()) {
    httplib::detail::set_nonblocking(sock_, true);
    int on = 1;
    setsockopt(sock_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    if (!tls) {
        handshaken_ = true;
        return;
    }
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    tls_ = SSL_new(tls);
    BIO* bio = tls_ ? BIO_new_socket(static_cast<int>(sock_), BIO_NOCLOSE) : nullptr;
    if (!bio) {
        SSL_free(tls_);
        httplib::detail::close_socket(sock_);
        throw std::runtime_error("no TLS session can be made");
    }
    SSL_set_bio(tls_, bio, bio);
    SSL_set_accept_state(tls_);
#endif
}

ReceivedConnection::~ReceivedConnection() {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    SSL_free(tls_);
#endif
    httplib::detail::close_socket(sock_);
}

ReceivedConnection::Read ReceivedConnection::ReadSome() {
    char chunk[kReadChunk];
    if (!tls_) {
        const ssize_t got = httplib::detail::read_socket(sock_, chunk, sizeof chunk, 0);
        if (got > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(got));
            return Read::Some;
        }
        return got < 0 && LastSocketCallWouldBlock() ? Read::Blocked : Read::Ended;
    }
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    const int got = SSL_read(tls_, chunk, static_cast<int>(sizeof chunk));
    if (got > 0) {
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return Read::Some;
    }
    switch (SSL_get_error(tls_, got)) {
        case SSL_ERROR_WANT_READ:
            return Read::Blocked;
        case SSL_ERROR_WANT_WRITE:
            return Read::WantsWrite;
        default:
            return Read::Ended;
    }
#else
    return Read::Ended;
#endif
}

bool ReceivedConnection::HeadIsBuffered() {
    // The head ends with an empty line: a line feed, then CR LF.
    const std::size_t found = buffer_.find("\n\r\n", std::max(scannedTo_, handedOut_));
    if (found != std::string::npos) {
        return true;
    }
    scannedTo_ = buffer_.size() < 2 ? 0 : buffer_.size() - 2;
    return false;
}

ReceivedConnection::Arrival ReceivedConnection::TakeArrived(SteadyClock::time_point now) {
    wantsWrite_ = false;
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    if (!handshaken_) {
        const int done = SSL_do_handshake(tls_);
        if (done != 1) {
            const int error = SSL_get_error(tls_, done);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                return Arrival::Ended;
            }
            wantsWrite_ = error == SSL_ERROR_WANT_WRITE;
            return now >= Deadline() ? Arrival::Ended : Arrival::Waiting;
        }
        handshaken_ = true;
        AwaitNextRequest(now);
    }
#endif
    while (!HeadIsBuffered()) {
        if (Buffered() >= kMostWaitingBytes) {
            return Arrival::Arrived;
        }
        const Read read = ReadSome();
        if (read == Read::Ended) {
            return Arrival::Ended;
        }
        if (read != Read::Some) {
            wantsWrite_ = read == Read::WantsWrite;
            return now >= Deadline() ? Arrival::Ended : Arrival::Waiting;
        }
        if (!requestStarted_) {
            requestStarted_ = now;
        }
    }
    return Arrival::Arrived;
}

short ReceivedConnection::WaitingFor() const {
    return wantsWrite_ ? POLLOUT : POLLIN;
}

SteadyClock::time_point ReceivedConnection::Deadline() const {
    if (closing_) {
        return closingUntil_;
    }
    if (!handshaken_) {
        return waitingSince_ + times_.arrival;
    }
    return requestStarted_ ? *requestStarted_ + times_.arrival : waitingSince_ + times_.idle;
}

void ReceivedConnection::AwaitNextRequest(SteadyClock::time_point now) {
    waitingSince_ = now;
    // Bytes already buffered belong to a request that began to arrive.
    requestStarted_.reset();
    if (Buffered() > 0) {
        requestStarted_ = now;
    }
}

void ReceivedConnection::BeginClosing(SteadyClock::time_point now) {
    closing_ = true;
    closingUntil_ = now + kDiscardTime;
    discardLeft_ = kMostDiscardedBytes;
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    if (tls_ && handshaken_) {
        SSL_shutdown(tls_);  // best effort: the session's end, if the socket takes it now
    }
#endif
    ShutdownSending(sock_);
}

bool ReceivedConnection::Discard(SteadyClock::time_point now) {
    char chunk[kReadChunk];
    for (;;) {
        const ssize_t got = httplib::detail::read_socket(sock_, chunk, sizeof chunk, 0);
        if (got == 0 || (got < 0 && !LastSocketCallWouldBlock())) {
            return true;
        }
        if (got < 0) {
            return now >= closingUntil_;
        }
        if (static_cast<std::size_t>(got) >= discardLeft_) {
            return true;
        }
        discardLeft_ -= static_cast<std::size_t>(got);
    }
}

std::size_t ReceivedConnection::BeginRequest(std::size_t mostBytes) {
    requestBytesLeft_ = mostBytes;
    overran_ = false;
    if (!requestStarted_) {
        requestStarted_ = SteadyClock::now();
    }
    return ++requests_;
}

bool ReceivedConnection::WaitUntilReady(short events, SteadyClock::time_point deadline) const {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) {
        return false;
    }
    pollfd wanted{sock_, events, 0};
    return PollSockets(&wanted, 1, static_cast<int>(std::min<long long>(left, INT_MAX))) > 0;
}

bool ReceivedConnection::is_readable() const {
    if (Buffered() > 0) {
        return true;
    }
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    if (tls_ && SSL_pending(tls_) > 0) {
        return true;
    }
#endif
    return WaitUntilReady(POLLIN, SteadyClock::now() + std::chrono::milliseconds(1));
}

bool ReceivedConnection::is_writable() const {
    return WaitUntilReady(POLLOUT, SteadyClock::now() + times_.write);
}

ssize_t ReceivedConnection::read(char* ptr, size_t size) {
    if (requestBytesLeft_ == 0) {
        overran_ = true;
        return 0;
    }
    const SteadyClock::time_point deadline = *requestStarted_ + times_.arrival;
    while (Buffered() == 0) {
        switch (ReadSome()) {
            case Read::Some:
                break;
            case Read::Ended:
                return 0;
            case Read::Blocked:
                if (!WaitUntilReady(POLLIN, deadline)) {
                    return -1;
                }
                break;
            case Read::WantsWrite:
                if (!WaitUntilReady(POLLOUT, deadline)) {
                    return -1;
                }
                break;
        }
    }
    const std::size_t given = std::min({size, Buffered(), requestBytesLeft_});
    buffer_.copy(ptr, given, handedOut_);
    handedOut_ += given;
    requestBytesLeft_ -= given;
    if (handedOut_ == buffer_.size()) {
        buffer_.clear();
        handedOut_ = 0;
        scannedTo_ = 0;
    }
    return static_cast<ssize_t>(given);
}

ssize_t ReceivedConnection::write(const char* ptr, size_t size) {
    for (;;) {
        short waitFor = POLLOUT;
        if (!tls_) {
            const ssize_t sent =
                httplib::detail::send_socket(sock_, ptr, size, CPPHTTPLIB_SEND_FLAGS);
            if (sent >= 0 || !LastSocketCallWouldBlock()) {
                return sent;
            }
        } else {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
            const int sent =
                SSL_write(tls_, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
            if (sent > 0) {
                return sent;
            }
            const int error = SSL_get_error(tls_, sent);
            if (error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) {
                return -1;
            }
            waitFor = error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
#else
            return -1;
#endif
        }
        if (!WaitUntilReady(waitFor, SteadyClock::now() + times_.write)) {
            return -1;
        }
    }
}

void ReceivedConnection::get_remote_ip_and_port(std::string& ip, int& port) const {
    httplib::detail::get_remote_ip_and_port(sock_, ip, port);
}

void ReceivedConnection::get_local_ip_and_port(std::string& ip, int& port) const {
    httplib::detail::get_local_ip_and_port(sock_, ip, port);
}

}  // namespace kestrove::devserver
