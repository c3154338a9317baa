/*
 * Opens the store, creates its schema and fills it from the seed, at construction if it is empty
 * and again on each Reset.
 */
#include "tools/devserver/service_store.h"

#include "tools/devserver/seed_loader.h"
#include "tools/devserver/store_schema.h"

namespace kestrove::devserver {

ServiceStore::ServiceStore(const std::string& path, std::optional<nlohmann::json> seed,
                           const ServiceClock& clock)
    : db_(path), seed_(std::move(seed)), clock_(clock) {
    CreateSchema(db_);
    if (seed_ && StoreIsEmpty(db_)) {
        Transaction transaction(db_);
        LoadSeed(db_, *seed_, clock_.Now());
        transaction.Commit();
    }
}

void ServiceStore::Reset() {
    std::lock_guard lock(mutex_);
    // The lock comes first, since requests share this one connection and must not run inside the
    // transaction.
    Transaction transaction(db_);
    ClearStore(db_);
    if (seed_) {
        LoadSeed(db_, *seed_, clock_.Now());
    }
    transaction.Commit();
}

}  // namespace kestrove::devserver
