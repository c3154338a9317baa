/*
 * Keeps the latest requests in a queue under one mutex, dropping the oldest when either bound is
 * passed, and writes them out as JSON. Numbers only grow, so a reader can pass the "last" it got
 * as the next `since` and receive just the newer entries.
 */
#include "tools/devserver/request_log.h"

namespace kestrove::devserver {

namespace {

constexpr std::uint64_t kMostKeptBytes = std::uint64_t{256} << 20;
constexpr std::size_t kMostEntries = 100000;

}  // namespace

void RequestLog::Add(LoggedRequest entry) {
    std::lock_guard lock(mutex_);
    keptBytes_ += entry.target.size();
    entries_.push_back({++lastNumber_, std::move(entry)});
    // The newest entry stays even if its target alone exceeds the bound.
    while (entries_.size() > 1 && (keptBytes_ > kMostKeptBytes || entries_.size() > kMostEntries)) {
        keptBytes_ -= entries_.front().request.target.size();
        entries_.pop_front();
    }
}

nlohmann::json RequestLog::ToJson(std::uint64_t since) const {
    std::lock_guard lock(mutex_);
    nlohmann::json list = nlohmann::json::array();
    for (const Entry& entry : entries_) {
        if (entry.number <= since) {
            continue;
        }
        const LoggedRequest& request = entry.request;
        nlohmann::json item = {
            {"number", entry.number},   {"method", request.method},
            {"target", request.target}, {"signature", request.signature},
            {"status", request.status}, {"fault", request.fault},
            {"success", nullptr},
        };
        // Written as a text, not a JSON boolean; null stays when there is no value.
        if (request.success) {
            item["success"] = *request.success ? "true" : "false";
        }
        list.push_back(std::move(item));
    }
    return {{"requests", std::move(list)}, {"last", lastNumber_}};
}

// lastNumber_ is kept, so a `since` from before the clearing still works.
void RequestLog::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    keptBytes_ = 0;
}

}  // namespace kestrove::devserver
