// The command line of kestrove-devserver.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace kestrove::devserver {

struct ServerOptions {
    std::string host = "127.0.0.1";
    // --port: this port or a failed start (0 picks a free port).
    std::optional<int> port;
    // Without --port: this one, or a free one when it is taken, which local
    // modules built for it then follow.
    int triedPort = 8080;
    // Where to write the address listened on while the server runs.
    std::optional<std::string> addressFile;
    std::string databasePath = "kestrove-devserver.sqlite";
    bool inMemory = false;
    std::optional<std::string> seedPath;
    bool reseed = false;                 // replace what the store holds by the seed
    std::optional<std::string> baseUrl;  // default: scheme "://" host ":" the port listened on
    bool quiet = false;                  // no console line per request
    // HTTPS with this certificate (PEM, with its chain) and private key; both or neither.
    std::optional<std::string> tlsCertificate;
    std::optional<std::string> tlsKey;
};

// Where the service's guide is (the requests, the seed, the /_dev/ endpoints):
// the developer kit carries tools/devserver/README.md under another name.
inline constexpr const char* kServiceGuide =
    "docs\\devserver.md in the developer kit, tools/devserver/README.md in the sources";

// The command line's own answer, which ends the program: --help or --version
// (status 0, text for the standard output) or a faulty command line (status 2,
// text for the standard error).
class CommandLineExit : public std::runtime_error {
public:
    CommandLineExit(const std::string& text, int status)
        : std::runtime_error(text), status(status) {}
    const int status;
};

// Throws CommandLineExit when the program is to end at once.
ServerOptions ParseServerOptions(int argc, const char* const* argv);

// The base URL that clients sign with when --base-url is not given.
std::string DefaultBaseUrl(const std::string& host, int port, bool tls = false);

}  // namespace kestrove::devserver
