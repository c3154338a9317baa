// The record of the requests the service received, for GET /_dev/requests
// and the dashboard: what arrived and how it was answered.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tools/devserver/base/byte_budgets.h"

namespace kestrove::devserver {

struct LoggedRequest {
    std::int64_t timeMs = 0;  // when it arrived, in milliseconds of the Unix epoch
    std::string method;
    std::string target;                      // as it arrived on the request line
    std::string host;                        // its Host header: the address the client sent it to
    std::string path;                        // the target up to "?"
    std::string player;                      // api/request_summary.h
    nlohmann::json arguments = nullptr;      // decoded, the token masked; null when undecodable
    std::string signature = "unchecked";     // "valid", "invalid", "missing" or "unchecked"
    nlohmann::json signatureHint = nullptr;  // api/signature_hint.h, for an invalid signature
    int status = 0;                          // HTTP status sent; 0 when the connection was closed
    std::optional<bool> success;  // the answer's "success", when it was the service's own
    std::string message;          // the service's message of a refusal
    std::string explanation;      // what the message cannot say (api/refusal_explanation.h)
    // What was wrong with the connection itself, such as a client of the
    // other scheme, which sent no request; "" when nothing.
    std::string problem;
    std::string answer;            // the body sent, up to kMostLoggedAnswerBytes
    std::uint64_t answerSize = 0;  // the whole body's size
    // The fault applied, as it was queued (shared with the fault queue); null when none.
    std::shared_ptr<const nlohmann::json> fault;
    // From its arrival until its answer was ready to go out, a fault's delay
    // included; how long the client then takes to read it is the client's.
    double durationMs = 0;
    // The bytes of its texts that the log did not keep (the rest of the
    // answer among them): each text is cut to its share of kMostLoggedEntryBytes.
    std::uint64_t omittedBytes = 0;
};

// The answer's share of an entry: a fault may send a gigabyte.
inline constexpr std::size_t kMostLoggedAnswerBytes = 32 * kKibibyte;

// The memory an entry takes: every text and JSON value it holds, with what
// their containers cost around them.
std::uint64_t MemoryOf(const LoggedRequest& request);

class RequestLog {
public:
    // Told of each entry as it is added, in the order of the numbers, under
    // the log's lock: it must not block.
    using Announce = std::function<void(std::uint64_t number, const LoggedRequest& entry)>;

    static constexpr std::uint64_t kDefaultMostBytes = kMostRequestLogBytes;
    static constexpr std::size_t kMostEntries = 100000;
    // A listing holds at most this many entries, or entries of this much
    // memory (at least one), and says where the next page begins.
    static constexpr std::size_t kMostListedEntries = 1000;
    static constexpr std::uint64_t kMostListedBytes = std::uint64_t{8} << 20;

    explicit RequestLog(Announce announce = nullptr, std::uint64_t mostBytes = kDefaultMostBytes)
        : announce_(std::move(announce)), mostBytes_(mostBytes) {}

    // Cuts the entry's texts to their shares of kMostLoggedEntryBytes
    // (counting what was cut), numbers it (from 1), announces it and keeps
    // it; the oldest entries go once the kept entries take more than
    // `mostBytes` (MemoryOf). Returns the entry's number.
    std::uint64_t Add(LoggedRequest entry);
    // {"requests": [...], "last": N, "cleared_at": M, "next_since": K} with
    // the entries numbered above `since`, oldest first; with a limit, only the
    // newest `limit` of them; and of those, one page. "next_since" is the
    // `since` that asks for the next page, or null when this one holds them
    // all. Numbers go on rising after a Clear, which was when the last number
    // was M.
    nlohmann::json ToJson(std::uint64_t since, std::optional<std::uint64_t> limit) const;
    // Paging back: {"requests": [...], "last": N, "cleared_at": M} with the
    // newest `count` entries numbered below `before`, oldest first, and of
    // those only as many of the newest as a page holds.
    nlohmann::json ToJsonBefore(std::uint64_t before, std::uint64_t count) const;
    // The number of the oldest entry kept, if any: numbers have no gaps, so
    // the entries kept before one numbered N are those from this one to N - 1.
    std::optional<std::uint64_t> FirstKept() const;
    // {"entries": N, "bytes": B, "most_bytes": M}: what the log holds now.
    nlohmann::json Holding() const;
    void Clear();

private:
    struct Entry {
        std::uint64_t number;
        LoggedRequest request;
        std::uint64_t bytes;
    };
    const Announce announce_;
    const std::uint64_t mostBytes_;
    mutable std::mutex mutex_;  // guards everything below
    std::deque<Entry> entries_;
    std::uint64_t lastNumber_ = 0;
    std::uint64_t keptBytes_ = 0;
    std::uint64_t clearedAt_ = 0;
};

}  // namespace kestrove::devserver
