// kestrove-devserver: a local stand-in for the Kestrove game-services API.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <thread>

#include "tools/devserver/server/dev_server.h"
#include "tools/devserver/server/listening_port.h"
#include "tools/devserver/server/server_options.h"
#include "tools/devserver/store/seed_reader.h"

using namespace kestrove::devserver;

namespace {

// A second line for a developer starting the server by hand; and, when the
// store kept what it held, why the seed's changes do not show.
void PrintStartNotes(const ServerOptions& options, const ServiceStore& store,
                     const std::string& address) {
    std::cout << "kestrove-devserver: open " << address
              << "/_dev/ in a browser to watch the requests and the store\n";
    if (store.SeedSkipped()) {
        std::cout << "kestrove-devserver: " << options.databasePath
                  << " already holds a store, so the seed " << *options.seedPath
                  << " was not loaded; start with --reseed to replace the store by the seed\n";
    }
    std::cout << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
    ServerOptions options;
    try {
        options = ParseServerOptions(argc, argv);
    } catch (const CommandLineExit& exit) {
        (exit.status == 0 ? std::cout : std::cerr) << exit.what();
        return exit.status;
    }

    // A console whose reader went away (a closed pipe) is no reason to stop serving.
    signal(SIGPIPE, SIG_IGN);
    // Blocked before any thread starts, so that every thread inherits the mask
    // and the signals reach only the waiter below, which stops the server.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        ServiceClock clock;
        std::optional<nlohmann::json> seed;
        if (options.seedPath) {
            seed = ReadSeedFile(*options.seedPath, clock.Now());
        }
        ServiceStore store(options.inMemory ? ":memory:" : options.databasePath, std::move(seed),
                           clock, options.reseed ? SeedUse::Replace : SeedUse::Fill);
        ServerFacts facts{KESTROVE_VERSION, "", "",
                          options.inMemory ? "memory" : options.databasePath,
                          options.seedPath.value_or("")};
        std::optional<ConsoleLog> console;
        if (!options.quiet) {
            console.emplace(STDOUT_FILENO);
        }
        std::optional<TlsFiles> tls;
        if (options.tlsCertificate) {
            tls = TlsFiles{*options.tlsCertificate, *options.tlsKey};
        }
        DevServer server(store, clock, facts, console ? &*console : nullptr, tls);

        const int port = server.Bind(options.host, options.port);
        if (port < 0) {
            if (options.port != 0 && PortIsInUse(options.host, options.port)) {
                std::cerr << "kestrove-devserver: port " << options.port << " on " << options.host
                          << " is in use\n";
            } else {
                std::cerr << "kestrove-devserver: cannot listen on " << options.host << " port "
                          << options.port << "\n";
            }
            return 1;
        }
        facts.address = DefaultBaseUrl(options.host, port, tls.has_value());
        facts.baseUrl = options.baseUrl.value_or(facts.address);
        server.SetBaseUrl(facts.baseUrl);
        std::cout << "kestrove-devserver listening on " << facts.address;
        if (facts.baseUrl != facts.address) {
            std::cout << " (requests signed with " << facts.baseUrl << ")";
        }
        std::cout << std::endl;
        PrintStartNotes(options, store, facts.address);

        std::atomic<bool> signalled = false;
        std::thread waiter([&] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            signalled = true;
            server.Stop();
        });
        const bool served = server.Serve();
        if (!signalled) {
            // Serving ended on its own; wake the waiter so that it can be joined.
            pthread_kill(waiter.native_handle(), SIGTERM);
        }
        waiter.join();
        return served ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "kestrove-devserver: " << error.what() << "\n";
        return 1;
    }
}
