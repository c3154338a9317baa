#include "tools/devserver/dev/request_log.h"

#include <algorithm>

namespace kestrove::devserver {

namespace {

// What the allocator and a container add to each block they hold, as near as
// it matters: a bound on memory must not be undercounted by their overheads.
constexpr std::uint64_t kBlockCost = 32;
// Blocks from this size on may be mapped from the system in whole pages.
constexpr std::uint64_t kLargeBlock = 128 * 1024;
constexpr std::uint64_t kPageSize = 4096;

std::uint64_t MemoryOf(const std::string& text) {
    // A short text lives inside its string; a longer one in a block of its own.
    if (text.capacity() < sizeof(std::string)) {
        return 0;
    }
    const std::uint64_t block = text.capacity() + 1 + kBlockCost;
    return block < kLargeBlock ? block : (block + kPageSize - 1) / kPageSize * kPageSize;
}

std::uint64_t MemoryOf(const nlohmann::json& value) {
    std::uint64_t bytes = 0;
    switch (value.type()) {
        case nlohmann::json::value_t::string:
            bytes =
                sizeof(std::string) + kBlockCost + MemoryOf(value.get_ref<const std::string&>());
            break;
        case nlohmann::json::value_t::object:
            bytes = sizeof(nlohmann::json::object_t) + kBlockCost;
            for (const auto& [key, member] : value.items()) {
                // A node of the map: its links, its key and its value.
                bytes += 4 * sizeof(void*) + kBlockCost + sizeof(nlohmann::json) +
                         sizeof(std::string) + MemoryOf(key) + MemoryOf(member);
            }
            break;
        case nlohmann::json::value_t::array:
            bytes = sizeof(nlohmann::json::array_t) + kBlockCost;
            for (const nlohmann::json& element : value) {
                bytes += sizeof(nlohmann::json) + MemoryOf(element);
            }
            break;
        default:
            break;  // held in the value itself
    }
    return bytes;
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
        {"explanation", nullptr},
        {"answer", request.answer},
        {"answer_size", request.answerSize},
        {"fault", request.fault},
        {"duration_ms", request.durationMs},
    };
    if (request.success) {
        item["success"] = *request.success ? "true" : "false";
    }
    if (!request.explanation.empty()) {
        item["explanation"] = request.explanation;
    }
    return item;
}

}  // namespace

std::uint64_t MemoryOf(const LoggedRequest& request) {
    std::uint64_t bytes = 0;
    for (const std::string* text :
         {&request.method, &request.target, &request.host, &request.path, &request.player,
          &request.signature, &request.message, &request.explanation, &request.answer}) {
        bytes += MemoryOf(*text);
    }
    for (const nlohmann::json* value :
         {&request.arguments, &request.signatureHint, &request.fault}) {
        bytes += MemoryOf(*value);
    }
    // The entry itself, in a block of the log's deque.
    return bytes + sizeof(LoggedRequest) + 2 * sizeof(std::uint64_t) + kBlockCost;
}

std::uint64_t RequestLog::Add(LoggedRequest entry) {
    std::lock_guard lock(mutex_);
    const std::uint64_t bytes = MemoryOf(entry);
    ++lastNumber_;
    if (announce_) {
        announce_(lastNumber_, entry);
    }
    keptBytes_ += bytes;
    entries_.push_back({lastNumber_, std::move(entry), bytes});
    while (!entries_.empty() && (keptBytes_ > mostBytes_ || entries_.size() > kMostEntries)) {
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
    nlohmann::json nextSince = nullptr;
    std::uint64_t listedBytes = 0;
    for (auto entry = first; entry != entries_.end(); ++entry) {
        if (!list.empty() &&
            (list.size() == kMostListedEntries || listedBytes + entry->bytes > kMostListedBytes)) {
            nextSince = std::prev(entry)->number;
            break;
        }
        list.push_back(EntryJson(entry->number, entry->request));
        listedBytes += entry->bytes;
    }
    return {{"requests", std::move(list)},
            {"last", lastNumber_},
            {"cleared_at", clearedAt_},
            {"next_since", std::move(nextSince)}};
}

nlohmann::json RequestLog::ToJsonBefore(std::uint64_t before, std::uint64_t count) const {
    std::lock_guard lock(mutex_);
    auto end = std::partition_point(entries_.begin(), entries_.end(),
                                    [before](const Entry& entry) { return entry.number < before; });
    // Taken newest first, so that a full page ends next to `before`.
    nlohmann::json list = nlohmann::json::array();
    std::uint64_t listedBytes = 0;
    for (auto entry = end; entry != entries_.begin() && list.size() < count;) {
        --entry;
        if (!list.empty() &&
            (list.size() == kMostListedEntries || listedBytes + entry->bytes > kMostListedBytes)) {
            break;
        }
        list.push_back(EntryJson(entry->number, entry->request));
        listedBytes += entry->bytes;
    }
    std::reverse(list.begin(), list.end());
    return {{"requests", std::move(list)}, {"last", lastNumber_}, {"cleared_at", clearedAt_}};
}

std::optional<std::uint64_t> RequestLog::FirstKept() const {
    std::lock_guard lock(mutex_);
    return entries_.empty() ? std::nullopt : std::optional(entries_.front().number);
}

nlohmann::json RequestLog::Holding() const {
    std::lock_guard lock(mutex_);
    return {{"entries", entries_.size()}, {"bytes", keptBytes_}, {"most_bytes", mostBytes_}};
}

void RequestLog::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    keptBytes_ = 0;
    clearedAt_ = lastNumber_;
}

}  // namespace kestrove::devserver
