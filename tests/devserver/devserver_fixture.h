// A fresh kestrove-devserver for each test, in memory, with the test seed,
// and a client that signs with game 1's key.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/devserver/devserver_process.h"
#include "tests/devserver/signed_client.h"

namespace devserver_test {

// Identity pieces of the seed's users, as the extension sends them.
inline constexpr const char* kAlice = "&username=Alice&user_token=alice-token";
inline constexpr const char* kBob = "&username=Bob&user_token=bob-token";

// Whether `text` is how the service shows a moment stored by the request just before: "just now",
// or a few seconds where its clock ticked on in between (a loaded machine, a sanitizer's build).
inline bool IsMomentsAgo(std::string_view text) {
    const bool seconds =
        text.size() == 13 && text[0] >= '0' && text[0] <= '9' && text.substr(1) == " seconds ago";
    return text == "just now" || text == "1 second ago" || seconds;
}

// TEXT with each "PORT" replaced by the port the service listens on.
inline std::string WithPort(std::string text, int port) {
    for (std::size_t at; (at = text.find("PORT")) != std::string::npos;) {
        text.replace(at, 4, std::to_string(port));
    }
    return text;
}

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override { Start({"--memory", "--seed", TestSeedPath()}); }

    void Start(const std::vector<std::string>& args) {
        client_.reset();
        server_.reset();
        server_ = std::make_unique<DevServerProcess>(args);
        client_.emplace(server_->Port(), "test-key", server_->BaseUrl());
    }

    Answer Call(std::string_view resource, std::string_view args, std::string_view game = "1") {
        return client_->Call(resource, args, game);
    }

    // The value stored under `key` (game scope unless `identity` is given), or
    // the refusal message prefixed with "refused: ".
    std::string Stored(const std::string& key, const std::string& identity = "") {
        const Answer answer = Call("data-store", identity + "&key=" + FormEncode(key));
        if (answer.Success() != "true") {
            return "refused: " + answer.Message();
        }
        return answer.Response().at("data").get<std::string>();
    }

    nlohmann::json Requests() {
        const Answer answer = client_->Get("/_dev/requests");
        EXPECT_EQ(answer.status, 200);
        return answer.json.at("requests");
    }

    Answer QueueFault(const nlohmann::json& fault) {
        return client_->Post("/_dev/faults", fault.dump());
    }

    SignedClient& Client() { return *client_; }
    DevServerProcess& Server() { return *server_; }

private:
    std::unique_ptr<DevServerProcess> server_;
    std::optional<SignedClient> client_;
};

}  // namespace devserver_test
