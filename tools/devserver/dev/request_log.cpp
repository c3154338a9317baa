#include "tools/devserver/dev/request_log.h"

#include <algorithm>

namespace kestrove::devserver {

namespace {

constexpr std::uint64_t kMostKeptBytes = std::uint64_t{256} << 20;
constexpr std::size_t kMostEntries = 100000;

// Roughly what an entry holds: its target twice (raw and decoded) and its answer.
std::uint64_t SizeOf(const LoggedRequest& request) {
    return 2 * request.target.size() + request.answer.size() + 512;
}

nlohmann::json EntryJson(std::uint64_t number, const LoggedRequest& request) {
    nlohmann::json item = {
        {"number", number},
        {"time", request.timeMs},
        {"method", request.method},
        {"target", request.target},
        {"host", request.host},
        {"path", request.path},
        {"player", request.player},
        {"arguments", request.arguments},
        {"signature", request.signature},
        {"signature_hint", request.signatureHint},
        {"status", request.status},
        {"success", nullptr},
        {"message", request.message},
        {"answer", request.answer},
        {"answer_size", request.answerSize},
        {"fault", request.fault},
    };
    if (request.success) {
        item["success"] = *request.success ? "true" : "false";
    }
    return item;
}

}  // namespace

std::uint64_t RequestLog::Add(LoggedRequest entry) {
    std::lock_guard lock(mutex_);
    const std::uint64_t bytes = SizeOf(entry);
    ++lastNumber_;
    if (announce_) {
        announce_(lastNumber_, entry);
    }
    keptBytes_ += bytes;
    entries_.push_back({lastNumber_, std::move(entry), bytes});
    while (entries_.size() > 1 && (keptBytes_ > kMostKeptBytes || entries_.size() > kMostEntries)) {
        keptBytes_ -= entries_.front().bytes;
        entries_.pop_front();
    }
    return lastNumber_;
}

nlohmann::json RequestLog::ToJson(std::uint64_t since, std::optional<std::uint64_t> limit) const {
    std::lock_guard lock(mutex_);
    // Numbers rise along the deque, so the entries above `since` are its tail.
    auto first =
        std::partition_point(entries_.begin(), entries_.end(),
                             [since](const Entry& entry) { return entry.number <= since; });
    if (limit && static_cast<std::uint64_t>(entries_.end() - first) > *limit) {
        first = entries_.end() - static_cast<std::ptrdiff_t>(*limit);
    }
    nlohmann::json list = nlohmann::json::array();
    for (auto entry = first; entry != entries_.end(); ++entry) {
        list.push_back(EntryJson(entry->number, entry->request));
    }
    return {{"requests", std::move(list)}, {"last", lastNumber_}, {"cleared_at", clearedAt_}};
}

void RequestLog::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    keptBytes_ = 0;
    clearedAt_ = lastNumber_;
}

}  // namespace kestrove::devserver
