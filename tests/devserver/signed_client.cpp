/*
 * Sends requests to a server on the loopback address and turns each outcome into an Answer that
 * can be inspected without further checks. Call builds a target and GetSigned signs it; from
 * there, as with Get and Post, everything goes through Send, which fills in the request and passes
 * it to a fresh HTTP client. Exchange bypasses that client and writes raw bytes to a socket, for
 * requests an HTTP library would not produce. The port, key and base URL are fixed at
 * construction, and only the read time-out can change later.
 */
#include "tests/devserver/signed_client.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>

namespace devserver_test {

namespace {

// 16 MiB, or 16 777 216 bytes; a body of exactly this size is still parsed.
constexpr std::size_t kLargestParsedBody = 16 << 20;

// Without a result the status stays 0, the body empty and the JSON null, and only failure says
// why.
Answer FromResult(const httplib::Result& result) {
    Answer answer;
    answer.failure = result ? "" : httplib::to_string(result.error());
    if (result) {
        answer.status = result->status;
        answer.body = result->body;
        // Huge fault bodies are checked by size and ends; parsing them would
        // only slow the sanitizer builds down.
        if (answer.body.size() <= kLargestParsedBody) {
            // The last argument turns exceptions off, so a body that is not JSON yields a
            // discarded value, which is replaced by null below.
            answer.json = nlohmann::json::parse(answer.body, nullptr, false);
        }
        if (answer.json.is_discarded()) {
            answer.json = nullptr;
        }
    }
    return answer;
}

// Each level is checked before it is entered, because [] on a constant JSON object requires the
// key to exist. A member of another type also gives "": {"success": true} is not the text "true".
std::string MemberText(const nlohmann::json& json, const char* name) {
    if (!json.is_object() || !json.contains("response") || !json["response"].is_object()) {
        return "";
    }
    const nlohmann::json& response = json["response"];
    return response.contains(name) && response[name].is_string() ? response[name].get<std::string>()
                                                                 : "";
}

}  // namespace

std::string Answer::Success() const {
    return MemberText(json, "success");
}
std::string Answer::Message() const {
    return MemberText(json, "message");
}

SignedClient::SignedClient(int port, std::string privateKey, std::string baseUrl)
    : port_(port), privateKey_(std::move(privateKey)), baseUrl_(std::move(baseUrl)) {}

namespace {

Answer SendOnce(int port, std::chrono::milliseconds readTimeout, const httplib::Request& request) {
    httplib::Client client("127.0.0.1", port);
    // The target goes out byte for byte as it was signed.
    client.set_url_encode(false);
    client.set_connection_timeout(std::chrono::seconds(30));
    client.set_read_timeout(readTimeout);
    client.set_write_timeout(std::chrono::seconds(30));
    return FromResult(client.send(request));
}

}  // namespace

// The base URL must come without a trailing slash, since the target starts with one and the texts
// are joined as they are.
std::string SignedClient::Sign(const std::string& target) const {
    return target + "&signature=" + kestrove::devserver::Md5Hex(baseUrl_ + target + privateKey_);
}

// "time" with "&username=Alice" and game "1" gives
// "/api/game/v1_2/time/?game_id=1&username=Alice", which is then signed whole.
Answer SignedClient::Call(std::string_view resource, std::string_view args,
                          std::string_view gameId) {
    std::string target = "/api/game/v1_2/";
    target.append(resource).append("/?game_id=").append(gameId).append(args);
    return GetSigned(target);
}

Answer SignedClient::GetSigned(const std::string& target) {
    return Get(Sign(target));
}

Answer SignedClient::Get(const std::string& target, const HeaderFields& fields) {
    return Send("GET", target, "", fields);
}

// Posts go out unsigned.
Answer SignedClient::Post(const std::string& path, const std::string& body) {
    return Send("POST", path, body, {{"Content-Type", "application/json"}});
}

Answer SignedClient::Send(const std::string& method, const std::string& path,
                          const std::string& body, const HeaderFields& fields) {
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.body = body;
    for (const auto& [name, value] : fields) {
        request.set_header(name, value);
    }
    // The developer endpoints take changes only as JSON, with or without a body.
    if (method != "GET" && method != "HEAD" && !request.has_header("Content-Type")) {
        request.set_header("Content-Type", "application/json");
    }
    return SendOnce(port_, readTimeout_, request);
}

// Gives "" when no connection can be made or the request cannot be sent whole, and whatever had
// arrived when the reading stops early.
std::string SignedClient::Exchange(const std::string& request) const {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) {
        return "";
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A server that never answers nor closes ends the exchange after the read time-out.
    const timeval bound{static_cast<time_t>(readTimeout_.count() / 1000),
                        static_cast<suseconds_t>(readTimeout_.count() % 1000 * 1000)};
    // 1500 ms becomes 1 s and 500 000 µs. The bound holds for each recv, not for the whole
    // exchange, so a server that keeps sending bytes keeps it going.
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    std::string reply;
    // MSG_NOSIGNAL makes a send to a closed connection fail instead of raising SIGPIPE, which
    // would end the test program.
    if (connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        send(sock, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        ssize_t got;
        // 0 means that the server has closed, a negative value a time-out or an error; both end
        // the loop and keep what was read.
        while ((got = recv(sock, buffer, sizeof buffer, 0)) > 0) {
            reply.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(sock);
    return reply;
}

// "a+b c" becomes "a%2Bb+c": a space turns into "+", so a real plus has to be escaped. Text beyond
// ASCII is escaped byte by byte.
std::string FormEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Where char is signed, bytes from 128 up would be negative, which is invalid for
        // std::isalnum and as an index into kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ') {
            encoded += '+';
        } else if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    return encoded;
}

}  // namespace devserver_test
