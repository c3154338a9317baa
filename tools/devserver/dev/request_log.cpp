/*
 * Bounds the request log by count and by memory, and lists it as JSON in pages. Add cuts an entry
 * to its shares before it takes the lock, then numbers, announces and stores it, and drops entries
 * from the front until both bounds hold. Both listings find their place by binary search, which
 * relies on the numbers rising along the deque, and they stop at the same page bounds. The mutex
 * covers the deque together with its counters, so a listing and the last number it reports belong
 * to the same moment.
 */
#include "tools/devserver/dev/request_log.h"

#include <algorithm>
#include <string_view>

#include "tools/devserver/dev/memory_size.h"

namespace kestrove::devserver {

namespace {

using nlohmann::json;

// Each text's share of an entry, in bytes; the answer's is kMostLoggedAnswerBytes.
struct TextShare {
    std::string LoggedRequest::*text;
    std::size_t bytes;
};
// A text of LoggedRequest without a row here is neither cut by FitToBudget nor counted by
// MemoryOf. The answer is handled apart, since its omitted bytes are reckoned from answerSize.
constexpr TextShare kTextShares[] = {
    {&LoggedRequest::method, 64},         {&LoggedRequest::target, 8 * kKibibyte},
    {&LoggedRequest::host, 512},          {&LoggedRequest::path, kKibibyte},
    {&LoggedRequest::player, 512},        {&LoggedRequest::signature, 64},
    {&LoggedRequest::message, kKibibyte}, {&LoggedRequest::explanation, 2 * kKibibyte},
    {&LoggedRequest::problem, kKibibyte},
};
// Each JSON value's share, in memory as MemoryOf counts it.
struct JsonShare {
    json LoggedRequest::*value;
    std::size_t bytes;
};
constexpr JsonShare kJsonShares[] = {
    {&LoggedRequest::arguments, 12 * kKibibyte},
    {&LoggedRequest::signatureHint, 8 * kKibibyte},
};
constexpr std::size_t kFaultShare = 4 * kKibibyte;
// A shared value's control block, beside the value.
constexpr std::size_t kSharedCost = sizeof(json) + 2 * sizeof(long) + kBlockCost;
// What a text costs beside its bytes (MemoryOf: its block and the block's end).
constexpr std::size_t kTextCost = 1 + kBlockCost;

// Text shares count bytes alone, so each gets kTextCost on top: a method of 64 bytes comes to 64 +
// 33 = 97. The JSON shares include such costs already.
constexpr std::size_t SharesTotal() {
    std::size_t total = kMostLoggedAnswerBytes + kTextCost + kFaultShare + kSharedCost;
    for (const TextShare& share : kTextShares) {
        total += share.bytes + kTextCost;
    }
    for (const JsonShare& share : kJsonShares) {
        total += share.bytes;
    }
    return total;
}
// The terms beside the shares mirror what MemoryOf adds for the entry itself, the two integers
// being Entry's number and bytes. A share raised too far stops the build here.
static_assert(SharesTotal() + sizeof(LoggedRequest) + 2 * sizeof(std::uint64_t) + kBlockCost <=
              kMostLoggedEntryBytes);

// Where `text` may be cut at most `most` bytes in: not inside a UTF-8 sequence.
std::size_t CutPoint(std::string_view text, std::size_t most) {
    if (text.size() <= most) {
        return text.size();
    }
    std::size_t cut = most;
    // text[cut] is the first byte dropped; while it continues a sequence, the cut moves back. For
    // the bytes 61 C3 A9 and a `most` of 2, A9 moves the cut to 1, where the lead byte C3 stops
    // it. Three steps are enough for a sequence of four bytes.
    for (int back = 0;
         back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back) {
        --cut;
    }
    return cut;
}

// Cuts `text` to `most` bytes, in a block of its own size; returns the bytes cut.
std::uint64_t CutText(std::string& text, std::size_t most) {
    const std::size_t cut = CutPoint(text, most);
    const std::uint64_t omitted = text.size() - cut;
    // Swapping with a fresh copy gives up the old block, which a resize would keep. MemoryOf
    // counts capacity, so a short text in a large buffer is copied too.
    if (omitted > 0 || text.capacity() > most) {
        std::string(text, 0, cut).swap(text);
    }
    return omitted;
}

// The bytes of a JSON value's texts: its strings and its members' names.
std::uint64_t TextBytes(const json& value) {
    if (value.is_string()) {
        return value.get_ref<const std::string&>().size();
    }
    // Numbers, booleans and null add nothing: {"ab": ["xyz", 7]} gives 2 + 3 = 5.
    std::uint64_t bytes = 0;
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            bytes += key.size() + TextBytes(member);
        }
    } else if (value.is_array()) {
        for (const json& element : value) {
            bytes += TextBytes(element);
        }
    }
    return bytes;
}

// A copy of `value` that takes at most `left` bytes more of memory (as
// MemoryOf counts it, which `left` is lessened by): its strings cut, and the
// members and elements past the share left out. Adds the bytes of text it
// leaves out to `omitted`.
json FittedJson(const json& value, std::uint64_t& left, std::uint64_t& omitted) {
    // A refusal also brings `left` to 0, so once a member or element does not fit, the later ones
    // are refused as well, here and in the enclosing values.
    const auto take = [&left](std::uint64_t bytes) {
        const bool fits = bytes <= left;
        left -= std::min(left, bytes);
        return fits;
    };
    switch (value.type()) {
        case json::value_t::string: {
            const std::string& text = value.get_ref<const std::string&>();
            constexpr std::uint64_t kCost = sizeof(std::string) + kBlockCost + kTextCost;
            // Where std::string takes 32 bytes, kCost is 32 + 32 + 33 = 97, so 1000 bytes left
            // allow 903 of text. With kCost or less left, the string stays as an empty one and its
            // whole size counts as omitted.
            const std::size_t cut = CutPoint(text, left > kCost ? left - kCost : 0);
            take(kCost + cut);
            omitted += text.size() - cut;
            return text.substr(0, cut);
        }
        case json::value_t::object: {
            take(sizeof(json::object_t) + kBlockCost);
            json fitted = json::object();
            for (const auto& [key, member] : value.items()) {
                // A name is kept whole or left out with its member. Its block is counted even when
                // the name is short enough to need none.
                const std::uint64_t node = 4 * sizeof(void*) + kBlockCost + sizeof(json) +
                                           sizeof(std::string) + kTextCost + key.size();
                if (!take(node)) {
                    omitted += key.size() + TextBytes(member);
                    continue;
                }
                fitted[key] = FittedJson(member, left, omitted);
            }
            return fitted;
        }
        case json::value_t::array: {
            take(sizeof(json::array_t) + kBlockCost);
            json fitted = json::array();
            for (const json& element : value) {
                if (!take(sizeof(json))) {
                    omitted += TextBytes(element);
                    continue;
                }
                fitted.push_back(FittedJson(element, left, omitted));
            }
            return fitted;
        }
        default:
            return value;
    }
}

// Keeps the entry to kMostLoggedEntryBytes: each text and value to its share.
void FitToBudget(LoggedRequest& entry) {
    for (const TextShare& share : kTextShares) {
        entry.omittedBytes += CutText(entry.*share.text, share.bytes);
    }
    // The answer may have been cut before; its size says how much was sent.
    entry.answerSize = std::max<std::uint64_t>(entry.answerSize, entry.answer.size());
    // The returned count is dropped because the difference taken next covers this cut and any
    // earlier one: for a body of 100000 bytes that came in as 40000, keeping 32768 adds 67232. The
    // max above keeps that difference from wrapping below zero.
    CutText(entry.answer, kMostLoggedAnswerBytes);
    entry.omittedBytes += entry.answerSize - entry.answer.size();
    for (const JsonShare& share : kJsonShares) {
        json& value = entry.*share.value;
        if (MemoryOf(value) > share.bytes) {
            std::uint64_t left = share.bytes;
            value = FittedJson(value, left, entry.omittedBytes);
        }
    }
    if (entry.fault && MemoryOf(*entry.fault) > kFaultShare) {
        std::uint64_t left = kFaultShare;
        // The fault queue may hold the same value, so the entry gets a cut copy of its own and the
        // original stays whole.
        entry.fault =
            std::make_shared<const json>(FittedJson(*entry.fault, left, entry.omittedBytes));
    }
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
        {"problem", nullptr},
        {"answer", request.answer},
        {"answer_size", request.answerSize},
        {"fault", request.fault ? *request.fault : json(nullptr)},
        {"duration_ms", request.durationMs},
    };
    // Sent as text, not as a JSON boolean; without a value the member stays null.
    if (request.success) {
        item["success"] = *request.success ? "true" : "false";
    }
    if (!request.explanation.empty()) {
        item["explanation"] = request.explanation;
    }
    if (!request.problem.empty()) {
        item["problem"] = request.problem;
    }
    if (request.omittedBytes > 0) {
        item["omittedBytes"] = request.omittedBytes;
    }
    return item;
}

}  // namespace

// Counts capacities, so Add calls it after FitToBudget has shrunk the texts. A shared fault counts
// in full for each entry that holds it.
std::uint64_t MemoryOf(const LoggedRequest& request) {
    std::uint64_t bytes = 0;
    for (const TextShare& share : kTextShares) {
        bytes += MemoryOf(request.*share.text);
    }
    bytes += MemoryOf(request.answer);
    for (const JsonShare& share : kJsonShares) {
        bytes += MemoryOf(request.*share.value);
    }
    if (request.fault) {
        bytes += kSharedCost + MemoryOf(*request.fault);
    }
    // The entry itself, in a block of the log's deque.
    return bytes + sizeof(LoggedRequest) + 2 * sizeof(std::uint64_t) + kBlockCost;
}

std::uint64_t RequestLog::Add(LoggedRequest entry) {
    FitToBudget(entry);
    std::lock_guard lock(mutex_);
    const std::uint64_t bytes = MemoryOf(entry);
    ++lastNumber_;
    // Must come before the move below, which leaves `entry` without its contents.
    if (announce_) {
        announce_(lastNumber_, entry);
    }
    keptBytes_ += bytes;
    entries_.push_back({lastNumber_, std::move(entry), bytes});
    // An entry that alone exceeds mostBytes_ is dropped at once too, which is why the loop tests
    // for an empty deque; its number is still returned.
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
    // The cast is reached only for a limit below the number of entries found, so it cannot
    // overflow. A limit of 0 gives an empty list and a null next_since.
    if (limit && static_cast<std::uint64_t>(entries_.end() - first) > *limit) {
        first = entries_.end() - static_cast<std::ptrdiff_t>(*limit);
    }
    nlohmann::json list = nlohmann::json::array();
    nlohmann::json nextSince = nullptr;
    std::uint64_t listedBytes = 0;
    for (auto entry = first; entry != entries_.end(); ++entry) {
        // The first entry is listed whatever its size; otherwise a page could be empty and paging
        // would never move on.
        if (!list.empty() &&
            (list.size() == kMostListedEntries || listedBytes + entry->bytes > kMostListedBytes)) {
            // With small entries 1 to 2500 and a `since` of 0, the page holds 1 to 1000 and names
            // 1000, so the next one starts at 1001.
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
    // `end` is one past the newest match, so each round steps back before it reads. For entries 1
    // to 10, `before` 8 and `count` 3, it takes 7, 6 and 5, which the reversal turns into 5, 6, 7.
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
    // Has to fall together with the entries, or later Adds would evict to make up for bytes no
    // longer held.
    keptBytes_ = 0;
    clearedAt_ = lastNumber_;
}

}  // namespace kestrove::devserver
