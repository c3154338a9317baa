// The command line of kestrove-devserver.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrove::devserver {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port
    std::string databasePath = "kestrove-devserver.sqlite";
    bool inMemory = false;
    std::optional<std::string> seedPath;
    std::optional<std::string> baseUrl;  // default: "http://" host ":" the port listened on
    bool showHelp = false;
};

// Throws std::invalid_argument with a message for the user on a bad command line.
ServerOptions ParseServerOptions(const std::vector<std::string>& args);

const char* UsageText();

// The base URL that clients sign with when --base-url is not given.
std::string DefaultBaseUrl(const std::string& host, int port);

}  // namespace kestrove::devserver
