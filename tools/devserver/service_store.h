// The store behind the service: one SQLite connection, used by one request at
// a time, and the seed it was filled from (kept for resets).
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tools/devserver/service_clock.h"
#include "tools/devserver/sqlite_database.h"

namespace kestrove::devserver {

class ServiceStore {
public:
    // `path` is a database file, or ":memory:". The seed is loaded only into a
    // store without games, so that a restart keeps what earlier runs stored.
    ServiceStore(const std::string& path, std::optional<nlohmann::json> seed,
                 const ServiceClock& clock);

    // Runs `work` with the database while no other request uses it.
    template <typename Work>
    auto WithDatabase(Work work) {
        std::lock_guard lock(mutex_);
        return work(db_);
    }

    // Empties the store and loads the seed again, in one transaction.
    void Reset();

private:
    std::mutex mutex_;  // guards db_
    Database db_;
    const std::optional<nlohmann::json> seed_;
    const ServiceClock& clock_;
};

}  // namespace kestrove::devserver
