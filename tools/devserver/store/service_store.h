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

class ServiceStore {
public:
    // `path` is a database file, or ":memory:". The seed, already checked, is
    // loaded as `use` says, so that by default a restart keeps what earlier
    // runs stored.
    ServiceStore(const std::string& path, std::optional<nlohmann::json> seed,
                 const ServiceClock& clock, SeedUse use = SeedUse::Fill);

    // True when a seed was given but the store already held games, so it was not loaded.
    bool SeedSkipped() const { return seedSkipped_; }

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
    bool seedSkipped_ = false;
};

}  // namespace kestrove::devserver
