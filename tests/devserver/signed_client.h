// A small client of the local service that signs its requests as the
// extension does: MD5 of base URL + target + private key, appended last.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/devserver/digest/md5_digest.h"

namespace devserver_test {

struct Answer {
    std::string failure = "no request";  // the HTTP client's error name; empty when answered
    int status = 0;
    std::string body;
    nlohmann::json json;  // null when the body is not JSON

    bool Received() const { return failure.empty(); }
    // "response" -> "success" / "message" as texts, or "" when absent.
    std::string Success() const;
    std::string Message() const;
    const nlohmann::json& Response() const { return json.at("response"); }
};

// Header fields sent beside a request's own.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// The HTTP client stays inside signed_client.cpp: its header is large, and only that file
// speaks HTTP.
class SignedClient {
public:
    SignedClient(int port, std::string privateKey, std::string baseUrl);

    // GET "/api/game/v1_2/" + resource + "/?game_id=" + gameId + args, signed.
    // `args` is sent as given (already encoded), e.g. "&username=Alice".
    Answer Call(std::string_view resource, std::string_view args, std::string_view gameId = "1");
    // Signs `target` and GETs it.
    Answer GetSigned(const std::string& target);
    // GETs `target` exactly as given.
    Answer Get(const std::string& target, const HeaderFields& fields = {});
    Answer Post(const std::string& path, const std::string& body);
    // Any method; an empty body goes out as "Content-Length: 0" where the method has one. Any
    // method but GET and HEAD says "Content-Type: application/json" unless `fields` name another.
    Answer Send(const std::string& method, const std::string& path, const std::string& body = "",
                const HeaderFields& fields = {});
    // Sends `request` as raw bytes on a connection of its own and returns
    // everything read until the server closes it (or the read time-out passes).
    std::string Exchange(const std::string& request) const;

    std::string Sign(const std::string& target) const;
    void SetReadTimeout(std::chrono::milliseconds timeout) { readTimeout_ = timeout; }

private:
    int port_;
    std::string privateKey_;
    std::string baseUrl_;
    std::chrono::milliseconds readTimeout_{30000};
};

// The tests sign with nettle's MD5, as the server checks, not with the extension's.
using kestrove::devserver::Md5Hex;

// Form-encodes a text the way the extension's query values are written.
std::string FormEncode(std::string_view text);

}  // namespace devserver_test
