/*
 * Moves a client's bytes from a non-blocking socket, plain or through OpenSSL, into one buffer
 * that the reception and a worker use in turn. TakeArrived carries the TLS handshake through, then
 * alternates between scanning the buffer and reading more until it has a verdict, no data or no
 * room. After BeginRequest has set a byte limit, read hands out that buffered head again and then
 * the body, moving handedOut_ forward. AwaitNextRequest drops what was handed out and starts over
 * with the bytes behind it; BeginClosing and Discard end the connection instead. Nothing here
 * locks, so one thread at a time may use the object.
 */
#include "tools/devserver/server/received_connection.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "tools/devserver/base/byte_budgets.h"
#include "tools/devserver/server/connection_sockets.h"

namespace kestrove::devserver {

namespace {

// Also the most plaintext that one TLS record carries.
constexpr std::size_t kReadChunk = 16 * 1024;
// A buffer that grew past this for a large request is let go once it is
// read, rather than kept for the connection's next requests.
constexpr std::size_t kKeptBufferBytes = 4 * kReadChunk;
// What a closing connection reads and drops at most, and for how long.
constexpr std::size_t kMostDiscardedBytes = 16 << 20;
constexpr auto kDiscardTime = std::chrono::seconds(2);
// The first byte of a TLS record that begins a handshake.
constexpr char kTlsHandshakeRecord = '\x16';

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
// A plain-HTTP request begins with its method in capitals; a TLS handshake
// never does.
bool BeginsPlainHttp(char first) {
    return first >= 'A' && first <= 'Z';
}
#endif

}  // namespace

ReceivedConnection::ReceivedConnection(socket_t sock, SSL_CTX* tls, const ConnectionTimes& times)
    : sock_(sock), tlsPort_(tls != nullptr), times_(times), waitingSince_(SteadyClock::now()) {
    httplib::detail::set_nonblocking(sock_, true);
    int on = 1;
    // Sends small parts of an answer at once instead of holding them until earlier ones are
    // acknowledged.
    setsockopt(sock_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    if (!tls) {
        handshaken_ = true;
        return;
    }
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    tls_ = SSL_new(tls);
    // With BIO_NOCLOSE, freeing the session leaves the socket open; the destructor closes it, and
    // a plain-HTTP client can still be answered on it.
    BIO* bio = tls_ ? BIO_new_socket(static_cast<int>(sock_), BIO_NOCLOSE) : nullptr;
    if (!bio) {
        // The destructor does not run when a constructor throws, so the session and the socket are
        // released here.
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

// `most` must be above zero: a read of no bytes returns 0, which would be taken for the client's
// end. Ended covers an orderly close and an error alike.
ReceivedConnection::Read ReceivedConnection::ReadSome(std::size_t most) {
    char chunk[kReadChunk];
    const std::size_t wanted = std::min(most, sizeof chunk);
    if (!tls_) {
        const ssize_t got = httplib::detail::read_socket(sock_, chunk, wanted, 0);
        if (got > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(got));
            return Read::Some;
        }
        return got < 0 && LastSocketCallWouldBlock() ? Read::Blocked : Read::Ended;
    }
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    const int got = SSL_read(tls_, chunk, static_cast<int>(wanted));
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

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
bool ReceivedConnection::Handshake(SteadyClock::time_point now, Arrival& arrival) {
    const auto waitOrEnd = [&] {
        arrival = now >= Deadline() ? Arrival::Ended : Arrival::Waiting;
        return false;
    };
    if (!firstByteSeen_) {
        // Nothing read yet: a plain-HTTP client is answered in plain HTTP,
        // before the TLS library takes its bytes for a broken handshake.
        char first;
        const ssize_t got = httplib::detail::read_socket(sock_, &first, 1, MSG_PEEK);
        if (got < 0 && LastSocketCallWouldBlock()) {
            return waitOrEnd();
        }
        if (got <= 0) {
            arrival = Arrival::Ended;
            return false;
        }
        firstByteSeen_ = true;
        if (BeginsPlainHttp(first)) {
            // With tls_ null, read and write take their plain branches, so the refusal goes out
            // unencrypted. The peek left the request's first byte in the socket.
            SSL_free(tls_);
            tls_ = nullptr;
            handshaken_ = true;
            refusal_ = HeadRefusal{HeadRefusal::Cause::PlainHttpOnTlsPort, 400, ""};
            arrival = Arrival::Refused;
            return false;
        }
    }
    const int done = SSL_do_handshake(tls_);
    if (done != 1) {
        const int error = SSL_get_error(tls_, done);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
            arrival = Arrival::Ended;
            return false;
        }
        wantsWrite_ = error == SSL_ERROR_WANT_WRITE;
        return waitOrEnd();
    }
    handshaken_ = true;
    // The idle time counts from the end of the handshake, not from the connection's acceptance.
    AwaitNextRequest(now);
    return true;
}
#endif

ReceivedConnection::Arrival ReceivedConnection::TakeArrived(SteadyClock::time_point now,
                                                            std::size_t room) {
    wantsWrite_ = false;
    wantsRoom_ = false;
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    if (!handshaken_) {
        if (Arrival arrival; !Handshake(now, arrival)) {
            return arrival;
        }
    }
#endif
    // The scan comes before the read because a whole head may already be buffered behind the
    // previous request; the socket would not report those bytes again. It also comes before the
    // room check, so that such a head arrives even with no room left.
    for (;;) {
        if (!tlsPort_ && requests_ == 0 && !buffer_.empty() && buffer_[0] == kTlsHandshakeRecord) {
            refusal_ = HeadRefusal{HeadRefusal::Cause::TlsOnPlainPort, 400, ""};
            return Arrival::Refused;
        }
        switch (head_.Scan(Head())) {
            case RequestHeadScan::Verdict::Complete:
                return Arrival::Arrived;
            case RequestHeadScan::Verdict::Refused:
                refusal_ = head_.Refusal();
                return Arrival::Refused;
            case RequestHeadScan::Verdict::Incomplete:
                break;
        }
        if (room == 0) {
            wantsRoom_ = true;
            return now >= Deadline() ? Arrival::Ended : Arrival::Waiting;
        }
        const std::size_t held = buffer_.size();
        const Read read = ReadSome(room);
        if (read == Read::Ended) {
            return Arrival::Ended;
        }
        if (read != Read::Some) {
            wantsWrite_ = read == Read::WantsWrite;
            return now >= Deadline() ? Arrival::Ended : Arrival::Waiting;
        }
        // With room for 20000 bytes, a full first read of 16384 leaves 3616, which caps the next
        // read; at 0 the loop stops with wantsRoom_ set.
        room -= std::min(room, buffer_.size() - held);
        if (!requestStarted_) {
            requestStarted_ = now;
        }
    }
}

std::uint64_t ReceivedConnection::RequestBytes() const {
    const std::uint64_t body = head_.BodyBytes();
    return head_.HeadBytes() + (body <= kMostBodyBytes ? body : 0);
}

short ReceivedConnection::WaitingFor() const {
    return wantsWrite_ ? POLLOUT : POLLIN;
}

// A request's deadline is fixed by its first byte, so a client that sends a byte now and then does
// not push it back.
SteadyClock::time_point ReceivedConnection::Deadline() const {
    if (closing_) {
        return closingUntil_;
    }
    if (!handshaken_) {
        return waitingSince_ + times_.arrival;
    }
    return requestStarted_ ? *requestStarted_ + times_.arrival : waitingSince_ + times_.idle;
}

// What the worker did not read is scanned as the next head, so the request must have been read to
// its end. With 900 bytes buffered and 700 handed out, 200 move to the front and the arrival time
// starts now; with none left, the idle time applies.
void ReceivedConnection::AwaitNextRequest(SteadyClock::time_point now) {
    waitingSince_ = now;
    // The next head is scanned from the buffer's start.
    buffer_.erase(0, handedOut_);
    handedOut_ = 0;
    ReleaseBuffer();
    head_.Reset();
    // Bytes already buffered belong to a request that began to arrive.
    requestStarted_.reset();
    if (Buffered() > 0) {
        requestStarted_ = now;
    }
}

// Called after handed-out bytes are dropped, since erasing them keeps the capacity. A 200 KiB
// buffer with 10 KiB left is shrunk; with 40 KiB left, above half of the 64 KiB limit, it stays as
// it is.
void ReceivedConnection::ReleaseBuffer() {
    if (buffer_.capacity() > kKeptBufferBytes && Buffered() <= kKeptBufferBytes / 2) {
        buffer_.shrink_to_fit();
    }
}

void ReceivedConnection::BeginClosing(SteadyClock::time_point now) {
    // The swap frees the memory, which clear() would keep.
    std::string().swap(buffer_);
    handedOut_ = 0;
    closing_ = true;
    closingUntil_ = now + kDiscardTime;
    discardLeft_ = kMostDiscardedBytes;
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    // The TLS end notice has to go out before ShutdownSending, after which nothing more can be
    // sent.
    if (tls_ && handshaken_) {
        SSL_shutdown(tls_);  // best effort: the session's end, if the socket takes it now
    }
#endif
    ShutdownSending(sock_);
}

// Reads the raw socket even under TLS, as dropped bytes need no decrypting. The time is checked
// only when no data is waiting; a client that keeps sending is stopped by the byte limit, after
// 1024 full reads of 16 KiB.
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

// Has to come before read, which uses requestStarted_ without checking it. The limit counts from
// the head's first byte, although the head is already buffered.
std::size_t ReceivedConnection::BeginRequest(std::size_t mostBytes) {
    requestBytesLeft_ = mostBytes;
    overran_ = false;
    if (!requestStarted_) {
        requestStarted_ = SteadyClock::now();
    }
    return ++requests_;
}

bool ReceivedConnection::WaitUntilReady(short events, SteadyClock::time_point deadline) const {
    // Rounded up, so that a remaining 0.4 ms waits 1 ms instead of counting as passed.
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
    // Bytes the session has already decrypted are no longer reported by the socket, so polling
    // alone would miss them.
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
    // The socket is read only when the buffer is used up, and then by a whole chunk whatever
    // `size` is; the surplus serves later calls. A timeout gives -1, the client's end 0.
    while (Buffered() == 0) {
        switch (ReadSome(kReadChunk)) {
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
    // With size 4096, 10000 bytes buffered and 3000 left of the limit, 3000 are given; the next
    // call returns 0 and sets overran_.
    const std::size_t given = std::min({size, Buffered(), requestBytesLeft_});
    buffer_.copy(ptr, given, handedOut_);
    handedOut_ += given;
    requestBytesLeft_ -= given;
    // Starting again from an empty buffer keeps a long body from piling up behind handedOut_.
    if (handedOut_ == buffer_.size()) {
        buffer_.clear();
        handedOut_ = 0;
        ReleaseBuffer();
    }
    return static_cast<ssize_t>(given);
}

// May send less than `size`; the caller goes on from the returned count. Each wait gets the full
// write time anew, so a long answer is not limited as a whole. The loop retries with the same
// pointer and size, as OpenSSL requires of a repeated SSL_write.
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
