// The system's HTTP client on Windows: WinHTTP.
//
// WinHTTP runs asynchronously here, so that this thread waits for each step
// and for the exchange's stop at once, and can end the exchange when it is
// stopped (at its deadline, or when its object goes): closing the request
// handle cancels what is pending, and the handle's last callback
// (HANDLE_CLOSING) says when nothing will touch the exchange's state again. A
// synchronous request could only be cancelled from another thread, racing its
// handle's reuse.

// winsock2.h must come before windows.h, which would bring the old winsock.h
// (a block of its own, so that sorting keeps the order).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system_http.h"

namespace platform {

namespace {

constexpr DWORD kReadChunk = 64 * 1024;
// How long to wait for the request handle's last callback after closing it.
// It comes at once; should it never come, the state it could still write to
// is left alone rather than freed.
constexpr DWORD kClosingWaitMs = 60 * 1000;

// What the callbacks of one request report to the thread waiting for them.
struct Exchange {
    Exchange()
        : completed(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          closed(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          buffer(kReadChunk) {}
    ~Exchange() {
        if (completed != nullptr) {
            CloseHandle(completed);
        }
        if (closed != nullptr) {
            CloseHandle(closed);
        }
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    HANDLE completed;  // auto-reset: an operation completed or failed
    HANDLE closed;     // manual-reset: the request handle's last callback has run

    std::mutex mutex;  // guards the fields below
    DWORD status = 0;  // the completion last reported
    DWORD error = 0;   // of a failed operation
    DWORD secureFailure = 0;
    DWORD amount = 0;  // bytes available, or read

    std::vector<char> buffer;  // WinHttpReadData writes here
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information,
                       DWORD length) {
    auto* exchange = reinterpret_cast<Exchange*>(context);
    if (exchange == nullptr) {
        return;
    }
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
        // The last touch: the waiting thread may free the exchange right after.
        SetEvent(exchange->closed);
        return;
    }
    {
        std::lock_guard lock(exchange->mutex);
        switch (status) {
            case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
                // Comes before the failure itself and says what was wrong.
                if (information != nullptr && length >= sizeof(DWORD)) {
                    exchange->secureFailure |= *static_cast<const DWORD*>(information);
                }
                return;
            case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
                exchange->error = information != nullptr
                                      ? static_cast<WINHTTP_ASYNC_RESULT*>(information)->dwError
                                      : ERROR_WINHTTP_INTERNAL_ERROR;
                break;
            case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
                exchange->amount =
                    information != nullptr ? *static_cast<const DWORD*>(information) : 0;
                break;
            case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
                exchange->amount = length;
                break;
            case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
            case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
                break;
            default:
                return;
        }
        exchange->status = status;
    }
    SetEvent(exchange->completed);
}

std::string SecureFailureWords(DWORD flags) {
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) {
        return "the server's certificate is not for this host name";
    }
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) {
        return "the server's certificate has expired or is not valid yet";
    }
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA) {
        return "the server's certificate is not signed by a trusted authority";
    }
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED) {
        return "the server's certificate has been revoked";
    }
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE) {
        return "the server's certificate is not for a server";
    }
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT) {
        return "the server's certificate is invalid";
    }
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED) {
        return "the revocation of the server's certificate could not be checked";
    }
    return "the secure connection could not be made";
}

std::string ErrorWords(DWORD error, DWORD secureFailure) {
    std::string words;
    switch (error) {
        case ERROR_WINHTTP_TIMEOUT:
            words = "the operation timed out";
            break;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            words = "the server's name could not be resolved";
            break;
        case ERROR_WINHTTP_CANNOT_CONNECT:
            words = "could not connect to the server";
            break;
        case ERROR_WINHTTP_CONNECTION_ERROR:
            words = "the connection was closed or reset";
            break;
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            words = "the server's answer is not HTTP";
            break;
        case ERROR_WINHTTP_OPERATION_CANCELLED:
            words = "the request was cancelled";
            break;
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
            words = SecureFailureWords(WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID);
            break;
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
            words = SecureFailureWords(WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID);
            break;
        case ERROR_WINHTTP_SECURE_INVALID_CA:
            words = SecureFailureWords(WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA);
            break;
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
            words = SecureFailureWords(WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED);
            break;
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
            words = SecureFailureWords(WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE);
            break;
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
            words = SecureFailureWords(WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT);
            break;
        case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
            words = SecureFailureWords(WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED);
            break;
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
            words = SecureFailureWords(secureFailure);
            break;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            words = "out of memory";
            break;
        default:
            words = "the request failed";
            break;
    }
    return words + " (WinHTTP error " + std::to_string(error) + ")";
}

// Host names and targets are ASCII here (the target is escaped before it comes).
std::wstring Widen(const std::string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (const char c : text) {
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    return wide;
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (const wchar_t c : text) {
        narrow.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    }
    return narrow;
}

DWORD Milliseconds(std::chrono::milliseconds span) {
    return static_cast<DWORD>(std::clamp<long long>(span.count(), 0, 0x7FFFFFFF));
}

struct InternetHandle {
    explicit InternetHandle(HINTERNET handle) : handle(handle) {}
    ~InternetHandle() {
        if (handle != nullptr) {
            WinHttpCloseHandle(handle);
        }
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET handle;
};

// The request handle with its callbacks' state. Closing it waits for the last
// callback before the state goes.
class AsyncRequest {
public:
    explicit AsyncRequest(HINTERNET connection, const SystemHttpRequest& request)
        : exchange(std::make_unique<Exchange>()) {
        if (exchange->completed == nullptr || exchange->closed == nullptr) {
            error = GetLastError();
            return;
        }
        DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
        if (request.secure) {
            flags |= WINHTTP_FLAG_SECURE;
        }
        handle = WinHttpOpenRequest(connection, L"GET", Widen(request.target).c_str(), nullptr,
                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
        if (handle == nullptr) {
            error = GetLastError();
            return;
        }
        DWORD features = WINHTTP_DISABLE_KEEP_ALIVE | WINHTTP_DISABLE_REDIRECTS |
                         WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
        DWORD_PTR context = reinterpret_cast<DWORD_PTR>(exchange.get());
        if (!WinHttpSetTimeouts(handle, 0, static_cast<int>(Milliseconds(request.connectTimeout)),
                                static_cast<int>(Milliseconds(request.sendTimeout)),
                                static_cast<int>(Milliseconds(request.receiveTimeout))) ||
            !WinHttpSetOption(handle, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features) ||
            !WinHttpSetOption(handle, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
            error = GetLastError();
            return;
        }
        const DWORD notifications = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS |
                                    WINHTTP_CALLBACK_FLAG_SECURE_FAILURE |
                                    WINHTTP_CALLBACK_FLAG_HANDLES;
        if (WinHttpSetStatusCallback(handle, OnStatus, notifications, 0) ==
            WINHTTP_INVALID_STATUS_CALLBACK) {
            error = GetLastError();
            return;
        }
        callbacks = true;
    }

    ~AsyncRequest() {
        if (handle == nullptr) {
            return;
        }
        WinHttpCloseHandle(handle);
        if (callbacks && WaitForSingleObject(exchange->closed, kClosingWaitMs) != WAIT_OBJECT_0) {
            // A callback may still come and write to the exchange: keep it.
            exchange.release();
        }
    }
    AsyncRequest(const AsyncRequest&) = delete;
    AsyncRequest& operator=(const AsyncRequest&) = delete;

    bool Usable() const { return callbacks; }
    HINTERNET Handle() const { return handle; }
    Exchange& State() { return *exchange; }
    DWORD OpenError() const { return error; }

private:
    std::unique_ptr<Exchange> exchange;
    HINTERNET handle = nullptr;
    bool callbacks = false;
    DWORD error = 0;
};

// The failure of a WinHTTP call or operation, in words.
Failure CallFailure(DWORD error, DWORD secureFailure = 0) {
    return Fail(ErrorWords(error, secureFailure));
}

// The same for an operation of the exchange, whose callbacks may have said
// what was wrong with the server's certificate.
Failure OperationFailure(Exchange& exchange, DWORD error) {
    std::lock_guard lock(exchange.mutex);
    return CallFailure(error, exchange.secureFailure);
}

// Waits until the operation just started reports `expected`, fails, or the
// exchange is stopped.
Outcome<void> Await(Exchange& exchange, DWORD expected, HANDLE stop) {
    const HANDLE events[2] = {exchange.completed, stop};
    for (;;) {
        const DWORD waited = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (waited == WAIT_OBJECT_0 + 1) {
            return Fail("the exchange was stopped", Failure::Code::Cancelled);
        }
        if (waited != WAIT_OBJECT_0) {
            return OperationFailure(exchange, GetLastError());
        }
        std::unique_lock lock(exchange.mutex);
        if (exchange.status == expected) {
            return {};
        }
        if (exchange.status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR) {
            const DWORD error = exchange.error;
            lock.unlock();
            return OperationFailure(exchange, error);
        }
    }
}

// An operation of the exchange that WinHTTP has been asked to start (`started`
// is what the call returned), waited for until it reports `expected`.
Outcome<void> Complete(Exchange& exchange, BOOL started, DWORD expected, HANDLE stop) {
    if (!started) {
        return OperationFailure(exchange, GetLastError());
    }
    return Await(exchange, expected, stop);
}

std::vector<std::pair<std::string, std::string>> ReplyHeaders(HINTERNET request) {
    std::vector<std::pair<std::string, std::string>> headers;
    DWORD size = 0;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                        WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) {
        return headers;
    }
    std::wstring raw(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                             raw.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
        return headers;
    }
    raw.resize(size / sizeof(wchar_t));
    const std::string text = Narrow(raw);
    // The status line first, then one "Name: value" a line.
    std::size_t start = text.find("\r\n");
    while (start != std::string::npos) {
        start += 2;
        const std::size_t end = text.find("\r\n", start);
        const std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const std::size_t value = line.find_first_not_of(' ', colon + 1);
            headers.emplace_back(line.substr(0, colon),
                                 value == std::string::npos ? "" : line.substr(value));
        }
        start = end;
    }
    return headers;
}

Outcome<int> ReplyStatus(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return CallFailure(GetLastError());
    }
    return static_cast<int>(status);
}

// The body, piece by piece as WinHTTP says how much is there, until it says
// nothing more is.
Outcome<std::string> ReadBody(AsyncRequest& call, HANDLE stop) {
    Exchange& state = call.State();
    std::string body;
    for (;;) {
        const Outcome<void> queried =
            Complete(state, WinHttpQueryDataAvailable(call.Handle(), nullptr),
                     WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE, stop);
        if (!queried) {
            return queried.failure();
        }
        DWORD available = 0;
        {
            std::lock_guard lock(state.mutex);
            available = std::min(state.amount, kReadChunk);
        }
        if (available == 0) {
            return body;  // the whole body has come
        }
        const Outcome<void> read =
            Complete(state, WinHttpReadData(call.Handle(), state.buffer.data(), available, nullptr),
                     WINHTTP_CALLBACK_STATUS_READ_COMPLETE, stop);
        if (!read) {
            return read.failure();
        }
        std::lock_guard lock(state.mutex);
        if (state.amount == 0) {
            return body;
        }
        body.append(state.buffer.data(), std::min<DWORD>(state.amount, available));
    }
}

// Sends the request and waits for the reply's headers, then reads the reply.
Outcome<HttpReply> RequestAndReply(AsyncRequest& call, HANDLE stop) {
    Exchange& state = call.State();
    const Outcome<void> sent = Complete(
        state,
        WinHttpSendRequest(call.Handle(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                           0, 0, reinterpret_cast<DWORD_PTR>(&state)),
        WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE, stop);
    if (!sent) {
        return sent.failure();
    }
    const Outcome<void> answered = Complete(state, WinHttpReceiveResponse(call.Handle(), nullptr),
                                            WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE, stop);
    if (!answered) {
        return answered.failure();
    }
    Outcome<int> status = ReplyStatus(call.Handle());
    if (!status) {
        return status.failure();
    }
    HttpReply reply;
    reply.status = status.value();
    reply.headers = ReplyHeaders(call.Handle());
    Outcome<std::string> body = ReadBody(call, stop);
    if (!body) {
        return body.failure();
    }
    reply.body = std::move(body.value());
    return reply;
}

// The longest a look at a server whose handshake failed may take in all, so
// that it adds little to an exchange that its object's end would stop.
constexpr ULONGLONG kPlainAnswerLookMs = 2000;

// Whether `socket` becomes writable (`write`) or readable before `deadline`
// (of GetTickCount64).
bool SocketReady(SOCKET socket, bool write, ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) {
        return false;
    }
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval wait{static_cast<long>((deadline - now) / 1000),
                 static_cast<long>((deadline - now) % 1000 * 1000)};
    return select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, &wait) == 1;
}

// Whether the server at `host`:`port` answers the first bytes of a TLS
// handshake in plain HTTP, as the local service's port of plain HTTP does at
// once (and any HTTP server to a line it cannot read). WinHTTP keeps to itself
// what the server sent when a handshake fails, so a connection of its own asks
// again.
bool AnswersInPlainHttp(const std::string& host, int port) {
    const ULONGLONG deadline = GetTickCount64() + kPlainAnswerLookMs;
    WSADATA version;
    if (WSAStartup(MAKEWORD(2, 2), &version) != 0) {
        return false;
    }
    const std::unique_ptr<WSADATA, void (*)(WSADATA*)> cleanup(&version,
                                                               [](WSADATA*) { WSACleanup(); });
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> release(
        found, [](addrinfo* list) { freeaddrinfo(list); });
    // A handshake record's header, then an end of line for a server that reads lines.
    static const char kHandshake[] = "\x16\x03\x01\x00\x00\r\n\r\n";
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        const SOCKET socket = ::socket(address->ai_family, address->ai_socktype, 0);
        if (socket == INVALID_SOCKET) {
            continue;
        }
        u_long nonBlocking = 1;
        char answer[5] = {};
        int got = 0;
        if (ioctlsocket(socket, FIONBIO, &nonBlocking) == 0 &&
            (connect(socket, address->ai_addr, static_cast<int>(address->ai_addrlen)) == 0 ||
             WSAGetLastError() == WSAEWOULDBLOCK) &&
            SocketReady(socket, true, deadline) &&
            send(socket, kHandshake, sizeof kHandshake - 1, 0) ==
                static_cast<int>(sizeof kHandshake - 1)) {
            while (got < 5 && SocketReady(socket, false, deadline)) {
                const int piece = recv(socket, answer + got, 5 - got, 0);
                if (piece <= 0) {
                    break;
                }
                got += piece;
            }
        }
        closesocket(socket);
        if (got > 0) {
            return got == 5 && std::memcmp(answer, "HTTP/", 5) == 0;
        }
    }
    return false;
}

// A handshake that failed without a word about the certificate may have met
// a port of plain HTTP: the request's own words say so then.
Outcome<HttpReply> TellPlainAnswer(Outcome<HttpReply> result, const SystemHttpRequest& request,
                                   Exchange& state) {
    DWORD error = 0;
    DWORD secureFailure = 0;
    {
        std::lock_guard lock(state.mutex);
        error = state.error;
        secureFailure = state.secureFailure;
    }
    if (result || !request.secure || request.plainAnswerWords.empty() ||
        (error != ERROR_WINHTTP_SECURE_CHANNEL_ERROR && error != ERROR_WINHTTP_SECURE_FAILURE) ||
        secureFailure != 0 || !AnswersInPlainHttp(request.host, request.port)) {
        return result;
    }
    return Fail(request.plainAnswerWords + " (WinHTTP error " + std::to_string(error) + ")");
}

Outcome<HttpReply> RunExchange(const SystemHttpRequest& request, HANDLE stop) {
    // No proxy, as the HTTP library has none; the system's proxy settings
    // would be configuration read from the registry.
    InternetHandle session(WinHttpOpen(L"KestroveGameAPI", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                       WINHTTP_FLAG_ASYNC));
    if (session.handle == nullptr) {
        return CallFailure(GetLastError());
    }
    InternetHandle connection(WinHttpConnect(session.handle, Widen(request.host).c_str(),
                                             static_cast<INTERNET_PORT>(request.port), 0));
    if (connection.handle == nullptr) {
        return CallFailure(GetLastError());
    }
    AsyncRequest call(connection.handle, request);
    if (!call.Usable()) {
        return CallFailure(call.OpenError());
    }
    return TellPlainAnswer(RequestAndReply(call, stop), request, call.State());
}

}  // namespace

SystemHttpStop::SystemHttpStop() : signal(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

SystemHttpStop::~SystemHttpStop() {
    if (signal != nullptr) {
        CloseHandle(signal);
    }
}

void SystemHttpStop::Stop() {
    if (signal != nullptr) {
        SetEvent(signal);
    }
}

Outcome<HttpReply> SystemHttpGet(const SystemHttpRequest& request, SystemHttpStop& stop) {
    if (stop.Signal() == nullptr) {
        return CallFailure(GetLastError());
    }
    try {
        return RunExchange(request, stop.Signal());
    } catch (const std::exception& error) {
        // Out of memory while the body grows: no reply to hand on.
        return Fail(error.what());
    }
}

}  // namespace platform
