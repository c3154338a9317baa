// Reading a JSON seed strictly: every list and field must be one the seed
// knows, every reference must name something the seed holds, and no ID is
// given twice. A fault is a SeedError naming the JSON path and what is wrong,
// raised before anything is stored. tools/devserver/README.md shows the form.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/devserver/store/seed_data.h"
#include "tools/devserver/store/seed_entry.h"

namespace kestrove::devserver {

// Reads, parses and checks the seed file, with times measured from `now`;
// SeedError names the file and the fault.
nlohmann::json ReadSeedFile(const std::string& path, std::int64_t now);

// Checks the seed and gives what it holds. Times are Unix seconds or texts
// such as "3 days ago", measured from `now`; without one, an entry's time is `now`.
SeedData ReadSeed(const nlohmann::json& seed, std::int64_t now);

}  // namespace kestrove::devserver
