// The store behind the service: one SQLite connection, used by one request at
// a time, and the seed it was filled from (kept for resets).
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tools/devserver/base/service_clock.h"
#include "tools/devserver/store/sqlite_database.h"

namespace kestrove::devserver {

enum class SeedUse {
    Fill,     // load the seed into a store that has no game yet
    Replace,  // empty the store and load the seed, whatever it held
};

// What the start did with the seed, for its notes on the console.
enum class SeedLoaded {
    NoSeed,
    IntoEmptyStore,     // the store held no game: it holds the seed now
    InPlaceOfTheStore,  // SeedUse::Replace: what the store held is gone
    StoreKept,          // SeedUse::Fill, and the store already held games: it keeps them
};

class ServiceStore {
public:
    // `path` is a database file, or ":memory:". The seed, already checked, is
    // loaded as `use` says, so that by default a restart keeps what earlier
    // runs stored.
    ServiceStore(const std::string& path, std::optional<nlohmann::json> seed,
                 const ServiceClock& clock, SeedUse use = SeedUse::Fill);

    SeedLoaded Seeding() const { return seeding_; }
    // Whether the store holds no game, so that it refuses every request.
    bool HoldsNoGame();

    // Runs `work` with the database while no other request uses it.
    template <typename Work>
    auto WithDatabase(Work work) {
        std::lock_guard lock(mutex_);
        return work(db_);
    }

    // Empties the store and loads the seed again, in one transaction.
    void Reset();

private:
    void LoadSeedAnew();

    std::mutex mutex_;  // guards db_
    Database db_;
    const std::optional<nlohmann::json> seed_;
    const ServiceClock& clock_;
    SeedLoaded seeding_ = SeedLoaded::NoSeed;
};

}  // namespace kestrove::devserver
