// Loading a JSON seed into the store: games with their private keys, users with
// tokens and profiles, friends, score tables and scores, trophies and
// achievements, and data-store items. tools/devserver/README.md shows the form.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "tools/devserver/sqlite_database.h"

namespace kestrove::devserver {

class SeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads and parses the seed file; SeedError names the file and the fault.
nlohmann::json ReadSeedFile(const std::string& path);

// Inserts everything the seed holds; the caller holds a transaction, so a
// faulty seed leaves nothing behind. Times are Unix seconds or texts such as
// "3 days ago", measured from `now`.
void LoadSeed(Database& db, const nlohmann::json& seed, std::int64_t now);

}  // namespace kestrove::devserver
