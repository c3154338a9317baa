/*
 * Parses the command line by hand, one argument at a time, into ServerOptions, and supplies the
 * usage text and the default base URL. Faults are thrown as std::invalid_argument, while --help
 * only sets a flag, so the caller has to look at showHelp. An option given again replaces its
 * earlier value.
 */
#include "tools/devserver/server_options.h"

#include <stdexcept>

#include "tools/devserver/integer_text.h"

namespace kestrove::devserver {

const char* UsageText() {
    return "usage: kestrove-devserver [--host 127.0.0.1] [--port 8080] [--db FILE | --memory]\n"
           "                          [--seed FILE] [--base-url URL]\n"
           "  --host      address to listen on (loopback by default)\n"
           "  --port      port to listen on; 0 picks a free one\n"
           "  --db        SQLite file of the store, created on first start\n"
           "              (default kestrove-devserver.sqlite)\n"
           "  --memory    keep the store in memory only\n"
           "  --seed      JSON seed loaded into a store that has no games yet\n"
           "  --base-url  the base URL that clients sign requests with\n"
           "              (default http://HOST:PORT)\n";
}

ServerOptions ParseServerOptions(const std::vector<std::string>& args) {
    ServerOptions options;
    bool dbGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument and moves `i` past it, so the loop does not read it as an
        // option. `arg` still refers to the option itself. The value is taken as it stands:
        // "--host --port" makes "--port" the host.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw std::invalid_argument(arg + " needs a value");
            }
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            options.showHelp = true;
        } else if (arg == "--host") {
            options.host = value();
        } else if (arg == "--port") {
            const auto port = ParseInteger(value());
            // The range is checked on the wide integer, before the cast to int could change the
            // value.
            if (!port || *port < 0 || *port > 65535) {
                throw std::invalid_argument("--port takes a number from 0 to 65535");
            }
            options.port = static_cast<int>(*port);
        } else if (arg == "--db") {
            options.databasePath = value();
            dbGiven = true;
        } else if (arg == "--memory") {
            options.inMemory = true;
        } else if (arg == "--seed") {
            options.seedPath = value();
        } else if (arg == "--base-url") {
            std::string url = value();
            // Clients sign the base URL without a trailing slash.
            while (url.ends_with('/')) {
                url.pop_back();
            }
            options.baseUrl = url;
        } else {
            throw std::invalid_argument("unknown argument " + arg);
        }
    }
    // Checked after the loop so that the order of the two options makes no difference. dbGiven is
    // needed because databasePath has a default and cannot show whether --db was given.
    if (dbGiven && options.inMemory) {
        throw std::invalid_argument("give either --db or --memory, not both");
    }
    return options;
}

std::string DefaultBaseUrl(const std::string& host, int port) {
    std::string shown = host;
    // A wildcard address is no address to send requests to; loopback reaches it.
    if (shown.empty() || shown == "0.0.0.0") {
        shown = "127.0.0.1";
    } else if (shown == "::") {
        shown = "::1";
    }
    // Brackets keep the colons of an IPv6 address apart from the one before the port: "::" and
    // 8080 give "[::1]:8080".
    if (shown.find(':') != std::string::npos) {
        shown = "[" + shown + "]";
    }
    return "http://" + shown + ":" + std::to_string(port);
}

}  // namespace kestrove::devserver
