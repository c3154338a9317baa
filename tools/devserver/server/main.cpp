// kestrove-devserver: a local stand-in for the Kestrove game-services API.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "tools/devserver/dev/console_output.h"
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

// What the start did with the store and the seed, when a developer may not
// expect it: a store kept rather than seeded, one replaced by --reseed, and
// one that holds no game, so that every request is refused.
void PrintStoreNotes(const ServerOptions& options, ServiceStore& store) {
    const std::string name = options.inMemory ? "in memory" : options.databasePath;
    const std::string seed = options.seedPath.value_or("");
    switch (store.Seeding()) {
        case SeedLoaded::StoreKept:
            std::cout << "kestrove-devserver: " << options.databasePath
                      << " already holds a store, so the seed " << seed
                      << " was not loaded; start with --reseed to replace the store by the seed\n";
            break;
        case SeedLoaded::InPlaceOfTheStore:
            std::cout << "kestrove-devserver: --reseed: what the store " << name
                      << " held is gone; it holds the seed " << seed << " now\n";
            break;
        case SeedLoaded::IntoEmptyStore:
            if (options.reseed) {
                std::cout << "kestrove-devserver: --reseed: the store " << name
                          << " held no game; it holds the seed " << seed << " now\n";
            }
            break;
        case SeedLoaded::NoSeed:
            break;
    }
    if (store.HoldsNoGame()) {
        std::cout << "kestrove-devserver: the store holds no game, so the service refuses every "
                     "request: "
                  << (options.seedPath ? "the seed " + seed + " gives none"
                                       : "start it with --seed FILE to load one (the developer "
                                         "kit's start-local-service.cmd starts it with "
                                         "seed-demo.json)")
                  << "; the seed's form is in " << kServiceGuide << "\n";
    }
}

// A second line for a developer starting the server by hand; where a new store
// was made; a warning when other machines can reach it; and the store's notes.
void PrintStartNotes(const ServerOptions& options, ServiceStore& store, const ServerFacts& facts,
                     bool storeIsNew) {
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
    PrintStoreNotes(options, store);
    std::cout << std::flush;
}

int RunService(const ServerOptions& options, ProcessSignals& signals) {
    // Everything that can fail is tried before the store is made or filled, so
    // that a failed start leaves no store behind: the seed, the TLS files, the
    // port, then what --db names and whether another server holds it.
    ServiceClock clock;
    std::optional<nlohmann::json> seed;
    if (options.seedPath) {
        seed = ReadSeedFile(*options.seedPath, clock.Now());
    }
    std::optional<TlsFiles> tls;
    if (options.tlsCertificate) {
        tls = TlsFiles{*options.tlsCertificate, *options.tlsKey};
    }
    auto http = std::make_unique<HttpServer>(tls);
    const ListeningChoice listening = BindChosenPort(*http, options);
    if (listening.port < 0) {
        std::cerr << ListeningFailure(options, listening);
        return 1;
    }
    ServerFacts facts;
    facts.version = KESTROVE_VERSION;
    facts.store = options.inMemory ? "memory" : options.databasePath;
    facts.seed = options.seedPath.value_or("");
    const ListeningAddress address =
        DescribeListening(options.host, listening.port, tls.has_value());
    facts.address = address.url;
    facts.openUrl = address.openUrl;
    // Clients are built for the address asked for, also when the server fell back from it.
    facts.baseUrl = options.baseUrl.value_or(
        DescribeListening(options.host, listening.SignedPort(), tls.has_value()).openUrl);
    facts.warning = ExposureWarning(address);
    facts.hostNames = ServiceHostNames(options.host, facts.baseUrl);

    // Held until the server ends. It makes a new store's file, and removes it
    // again should the store not open: declared before the store, it outlives it.
    std::optional<StoreLock> storeLock;
    if (!options.inMemory) {
        storeLock.emplace(options.databasePath);
    }
    ServiceStore store(options.inMemory ? ":memory:" : options.databasePath, std::move(seed), clock,
                       options.reseed ? SeedUse::Replace : SeedUse::Fill);
    if (storeLock) {
        storeLock->Keep();
    }
    std::optional<ConsoleLog> console;
    if (!options.quiet) {
        console.emplace(fileno(stdout));
    }
    DevServer server(std::move(http), store, clock, facts, console ? &*console : nullptr);
    server.SetBaseUrl(facts.baseUrl);
    // Written once nothing can fail the start any more, and kept until the server ends: it
    // says where it listens while it does.
    const ListeningAddressFiles addressFiles(options, listening, address, facts.baseUrl);
    PrintAddress(address, facts.baseUrl);
    for (const std::string& note : addressFiles.Notes()) {
        std::cout << "kestrove-devserver: " << note << "\n";
    }
    PrintStartNotes(options, store, facts, storeLock && storeLock->MadeTheFile());

    signals.Watch([&server] { server.Stop(); });
    const bool served = server.Serve();
    if (signals.EndWatch()) {
        // Written and flushed before the program ends, whatever closes its console next.
        std::cout << "kestrove-devserver: stopped; "
                  << (options.inMemory ? "the store in memory is gone"
                                       : "the store is kept in " + options.databasePath)
                  << std::endl;
    }
    return served ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const Utf8Console utf8Console;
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
        return RunService(options, signals);
    } catch (const std::exception& error) {
        std::cerr << "kestrove-devserver: " << error.what() << "\n";
        return 1;
    }
}
