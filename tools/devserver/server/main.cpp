// kestrove-devserver: a local stand-in for the Kestrove game-services API.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "tools/devserver/server/dev_server.h"
#include "tools/devserver/server/listening_address.h"
#include "tools/devserver/server/listening_address_file.h"
#include "tools/devserver/server/listening_choice.h"
#include "tools/devserver/server/process_signals.h"
#include "tools/devserver/server/server_options.h"
#include "tools/devserver/store/seed_reader.h"
#include "tools/devserver/store/store_lock.h"

using namespace kestrove::devserver;

namespace {

// File names on the command line are UTF-8 on every system; a path made from a plain string
// would take them in the system's code page on Windows.
std::filesystem::path Utf8Path(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// The address line, which scripts read for the port; notes in parentheses.
void PrintAddress(const ListeningAddress& address, const std::string& baseUrl) {
    std::cout << "kestrove-devserver listening on " << address.url;
    std::vector<std::string> notes;
    if (!address.reach.empty()) {
        notes.push_back(address.reach + "; open " + address.openUrl + " on this machine");
    }
    if (baseUrl != address.openUrl) {
        notes.push_back("requests signed with " + baseUrl);
    }
    for (std::size_t i = 0; i < notes.size(); ++i) {
        std::cout << (i == 0 ? " (" : "; ") << notes[i];
    }
    std::cout << (notes.empty() ? "" : ")") << std::endl;
}

// A second line for a developer starting the server by hand; a warning when
// other machines can reach it; and, when the store kept what it held, why
// the seed's changes do not show.
void PrintStartNotes(const ServerOptions& options, const ServiceStore& store,
                     const ServerFacts& facts, bool storeIsNew) {
    std::cout << "kestrove-devserver: open " << facts.openUrl
              << "/_dev/ in a browser to watch the requests and the store\n";
    if (storeIsNew) {
        std::error_code ignored;
        const std::u8string absolute =
            std::filesystem::absolute(Utf8Path(options.databasePath), ignored).u8string();
        std::cout << "kestrove-devserver: made a new store in "
                  << std::string(absolute.begin(), absolute.end()) << "\n";
    }
    if (!facts.warning.empty()) {
        std::cout << "kestrove-devserver: warning: " << facts.warning << "\n";
    }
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

    // Before any thread starts, so that stop requests reach only its watch.
    ProcessSignals signals;

    try {
        ServiceClock clock;
        std::optional<nlohmann::json> seed;
        if (options.seedPath) {
            seed = ReadSeedFile(*options.seedPath, clock.Now());
        }
        // Taken before the store is opened, and held until the server ends.
        std::error_code noAnswer;
        const bool storeIsNew =
            !options.inMemory && !std::filesystem::exists(Utf8Path(options.databasePath), noAnswer);
        std::optional<StoreLock> storeLock;
        if (!options.inMemory) {
            storeLock.emplace(options.databasePath);
        }
        ServiceStore store(options.inMemory ? ":memory:" : options.databasePath, std::move(seed),
                           clock, options.reseed ? SeedUse::Replace : SeedUse::Fill);
        ServerFacts facts;
        facts.version = KESTROVE_VERSION;
        facts.store = options.inMemory ? "memory" : options.databasePath;
        facts.seed = options.seedPath.value_or("");
        std::optional<ConsoleLog> console;
        if (!options.quiet) {
            console.emplace(fileno(stdout));
        }
        std::optional<TlsFiles> tls;
        if (options.tlsCertificate) {
            tls = TlsFiles{*options.tlsCertificate, *options.tlsKey};
        }
        DevServer server(store, clock, facts, console ? &*console : nullptr, tls);

        const ListeningChoice listening = BindChosenPort(server, options);
        if (listening.port < 0) {
            std::cerr << ListeningFailure(options, listening);
            return 1;
        }
        // Set before serving begins; the endpoints read them from then on.
        const ListeningAddress address =
            DescribeListening(options.host, listening.port, tls.has_value());
        facts.address = address.url;
        facts.openUrl = address.openUrl;
        // Clients are built for the address asked for, also when the server fell back from it.
        facts.baseUrl = options.baseUrl.value_or(
            DescribeListening(options.host, listening.SignedPort(), tls.has_value()).openUrl);
        facts.warning = ExposureWarning(address);
        facts.hostNames = ServiceHostNames(options.host, facts.baseUrl);
        server.SetBaseUrl(facts.baseUrl);
        // Kept until the server ends: it says where it listens while it does.
        const ListeningAddressFiles addressFiles(options, listening, address, facts.baseUrl);
        PrintAddress(address, facts.baseUrl);
        for (const std::string& note : addressFiles.Notes()) {
            std::cout << "kestrove-devserver: " << note << "\n";
        }
        PrintStartNotes(options, store, facts, storeIsNew);

        signals.Watch([&server] { server.Stop(); });
        const bool served = server.Serve();
        if (signals.EndWatch()) {
            std::cout << "kestrove-devserver: stopped; "
                      << (options.inMemory ? "the store in memory is gone"
                                           : "the store is kept in " + options.databasePath)
                      << std::endl;
        }
        return served ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "kestrove-devserver: " << error.what() << "\n";
        return 1;
    }
}
