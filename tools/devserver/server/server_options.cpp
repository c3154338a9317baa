/*
 * Turns the command line into ServerOptions and works out the base URL for clients when none is
 * given. ParseServerOptions binds CLI11 options to the fields of one struct, lets the library
 * parse and check them, then settles what is left: whether --db or --memory wins, and the slashes
 * at the end of --base-url. Help, version and faulty input leave it as a CommandLineExit that
 * carries the text and the exit status. DefaultBaseUrl stands apart, since it needs the port
 * really listened on, which --port 0 or a taken --try-port leaves open during parsing.
 */
#include "tools/devserver/server/server_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <vector>

#ifndef KESTROVE_VERSION
#error "KESTROVE_VERSION must give the project's version"
#endif

namespace kestrove::devserver {

namespace {

// Which of `options` the command line gave last, or nullptr when it gave none.
const CLI::Option* LastGiven(const CLI::App& app,
                             std::initializer_list<const CLI::Option*> options) {
    // An option given twice stands twice in parse_order, so the search from the back finds its
    // last use: "--db a --memory --db b" gives db.
    const std::vector<CLI::Option*>& order = app.parse_order();
    for (auto given = order.rbegin(); given != order.rend(); ++given) {
        if (std::find(options.begin(), options.end(), *given) != options.end()) {
            return *given;
        }
    }
    return nullptr;
}

}  // namespace

ServerOptions ParseServerOptions(int argc, const char* const* argv) {
    // The options below write straight into this struct, and capture_default_str reads the
    // defaults from it for the help text, so it must exist before them and outlive the parse.
    ServerOptions options;
    CLI::App app(
        "kestrove-devserver: a local stand-in for the Kestrove game-services API, with a "
        "dashboard at /_dev/ that shows every request, its signature check and the store.",
        "kestrove-devserver");
    app.set_version_flag("--version", std::string("kestrove-devserver ") + KESTROVE_VERSION);
    app.add_option("--host", options.host, "address to listen on (loopback unless given)")
        ->capture_default_str();
    // Stays empty without --port, which tells a demanded port from the default of --try-port.
    CLI::Option* port =
        app.add_option("--port", options.port,
                       "port to listen on, or fail to start when it is taken; 0 picks a free one")
            ->check(CLI::Range(0, 65535));
    app.add_option("--try-port", options.triedPort,
                   "without --port: the port to listen on, or a free one when it is taken, "
                   "which local modules built for it then follow")
        ->check(CLI::Range(1, 65535))
        ->excludes(port)
        ->capture_default_str();
    app.add_option("--address-file", options.addressFile,
                   "write the address listened on (http://HOST:PORT) to this file while serving");
    // A start script gives its own --db and --seed before the options a user gives it
    // (start-local-service.cmd --seed mine.json): the last one given counts, and of --db
    // and --memory, whichever comes last.
    CLI::Option* db = app.add_option("--db", options.databasePath,
                                     "SQLite file of the store, made on first start")
                          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
                          ->capture_default_str();
    CLI::Option* memory = app.add_flag("--memory", options.inMemory,
                                       "keep the store in memory only (of --db and --memory, "
                                       "the last given counts)");
    CLI::Option* seed =
        app.add_option(
               "--seed", options.seedPath,
               "JSON seed, loaded into a store that has no game yet (the last given counts)")
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--reseed", options.reseed, "replace whatever the store holds by the seed")
        ->needs(seed);
    app.add_option("--base-url", options.baseUrl,
                   "the base URL that clients sign requests with (default http://HOST:PORT)");
    app.add_flag("--quiet", options.quiet, "print no line per request");
    CLI::Option* certificate =
        app.add_option("--tls-cert", options.tlsCertificate,
                       "serve HTTPS with this certificate (PEM, with its chain)")
            ->check(CLI::ExistingFile);
    CLI::Option* key = app.add_option("--tls-key", options.tlsKey,
                                      "the private key (PEM) of the --tls-cert certificate")
                           ->check(CLI::ExistingFile);
    // needs() works in one direction, so it takes both calls to refuse a certificate without a key
    // as well as a key without a certificate.
    certificate->needs(key);
    key->needs(certificate);
    app.footer(std::string("Open http://HOST:PORT/_dev/ (https:// with --tls-cert) in a browser "
                           "to watch the requests and the store.\n"
                           "The guide to the requests, the seed and the /_dev/ endpoints: ") +
               kServiceGuide + ".");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        std::ostringstream out;
        std::ostringstream err;
        // CLI11 reports --help and --version as a ParseError too: exit() writes their text to
        // `out` and returns 0. Its various codes for real faults all become status 2 below.
        const int status = app.exit(error, out, err);
        if (status == 0) {
            throw CommandLineExit(out.str(), 0);
        }
        throw CommandLineExit("kestrove-devserver: " + err.str(), 2);
    }
    // The --memory flag has already set inMemory, so it is undone only when --db came later. With
    // neither given, LastGiven returns nullptr and the default false stays. When --memory wins,
    // databasePath may still hold a path, so inMemory has to be looked at first.
    if (LastGiven(app, {db, memory}) == db) {
        options.inMemory = false;
    }
    if (options.baseUrl) {
        // Clients sign the base URL without a trailing slash.
        while (options.baseUrl->ends_with('/')) {
            options.baseUrl->pop_back();
        }
    }
    return options;
}

std::string DefaultBaseUrl(const std::string& host, int port, bool tls) {
    std::string shown = host;
    // A wildcard address is no address to send requests to; loopback reaches it.
    if (shown.empty() || shown == "0.0.0.0") {
        shown = "127.0.0.1";
    } else if (shown == "::") {
        shown = "::1";
    }
    // A colon in the host marks an IPv6 address, which needs brackets to keep it apart from the
    // port: "::" with port 8080 becomes "[::1]:8080". The host is therefore expected without
    // brackets.
    if (shown.find(':') != std::string::npos) {
        shown = "[" + shown + "]";
    }
    return (tls ? "https://" : "http://") + shown + ":" + std::to_string(port);
}

}  // namespace kestrove::devserver
