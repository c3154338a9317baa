// kestrove-devserver: a local stand-in for the Kestrove game-services API.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <iostream>
#include <thread>

#include "tools/devserver/dev_server.h"
#include "tools/devserver/seed_loader.h"
#include "tools/devserver/server_options.h"

using namespace kestrove::devserver;

// Exit status: 0 after the help text or a served run, 1 when start-up or serving fails, 2 when the
// arguments are refused.
int main(int argc, char** argv) {
    ServerOptions options;
    try {
        options = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::cerr << "kestrove-devserver: " << error.what() << "\n" << UsageText();
        return 2;
    }
    if (options.showHelp) {
        std::cout << UsageText();
        return 0;
    }

    // Blocked before any thread starts, so that every thread inherits the mask
    // and the signals reach only the waiter below, which stops the server.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        // The seed file is read before the store is opened, so an unreadable one ends the program
        // through the catch below with the store untouched.
        std::optional<nlohmann::json> seed;
        if (options.seedPath) {
            seed = ReadSeedFile(*options.seedPath);
        }
        ServiceClock clock;
        ServiceStore store(options.inMemory ? ":memory:" : options.databasePath, std::move(seed),
                           clock);
        DevServer server(store, clock);

        const int port = server.Bind(options.host, options.port);
        if (port < 0) {
            std::cerr << "kestrove-devserver: cannot listen on " << options.host << " port "
                      << options.port << "\n";
            return 1;
        }
        // Built from the port Bind returned rather than the one asked for, so it is known only
        // once Bind has succeeded.
        const std::string address = DefaultBaseUrl(options.host, port);
        const std::string baseUrl = options.baseUrl.value_or(address);
        server.SetBaseUrl(baseUrl);
        std::cout << "kestrove-devserver listening on " << address;
        if (baseUrl != address) {
            std::cout << " (requests signed with " << baseUrl << ")";
        }
        // endl flushes, so a program reading this through a pipe sees the line before serving
        // starts.
        std::cout << std::endl;

        std::atomic<bool> signalled = false;
        std::thread waiter([&] {
            int signal = 0;
            // sigwait takes a pending stop signal although it is blocked, so what follows runs as
            // ordinary thread code and not under the limits of a signal handler.
            sigwait(&stopSignals, &signal);
            // Set before Stop, so that when Serve returns because of it, the main thread sees the
            // flag and sends no second signal.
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
