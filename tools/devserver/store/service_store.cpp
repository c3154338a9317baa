/*
 * Opens the database, creates the schema and loads the seed where the start calls for it; a later
 * reset repeats the same clearing and loading. LoadSeedAnew takes no lock itself: Reset already
 * holds the mutex, which one thread cannot lock twice.
 */
#include "tools/devserver/store/service_store.h"

#include "tools/devserver/store/seed_store.h"
#include "tools/devserver/store/store_schema.h"

namespace kestrove::devserver {

ServiceStore::ServiceStore(const std::string& path, std::optional<nlohmann::json> seed,
                           const ServiceClock& clock, SeedUse use)
    : db_(path), seed_(std::move(seed)), clock_(clock) {
    CreateSchema(db_);
    if (!seed_) {
        return;
    }
    // Asked before loading, which would change the answer that seeding_ reports.
    const bool empty = StoreIsEmpty(db_);
    if (use == SeedUse::Replace || empty) {
        LoadSeedAnew();
        seeding_ = empty ? SeedLoaded::IntoEmptyStore : SeedLoaded::InPlaceOfTheStore;
    } else {
        seeding_ = SeedLoaded::StoreKept;
    }
}

bool ServiceStore::HoldsNoGame() {
    std::lock_guard lock(mutex_);
    return StoreIsEmpty(db_);
}

void ServiceStore::Reset() {
    std::lock_guard lock(mutex_);
    LoadSeedAnew();
}

void ServiceStore::LoadSeedAnew() {
    // If LoadSeed throws, the clearing is rolled back too.
    Transaction transaction(db_);
    ClearStore(db_);
    if (seed_) {
        LoadSeed(db_, *seed_, clock_.Now());
    }
    transaction.Commit();
}

}  // namespace kestrove::devserver
