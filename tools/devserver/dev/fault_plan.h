// Faults that developers queue through POST /_dev/faults so that a client can
// be tried against a misbehaving service: a delay, another HTTP status, a
// body of their choosing (also huge or broken ones, generated here rather
// than uploaded), a truncated body, or a connection closed without answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/devserver/base/byte_budgets.h"

namespace kestrove::devserver {

class FaultError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A body made of parts, each a run of bytes repeated a number of times, so
// that a 50 MB body or one nested 100 000 levels deep costs a few bytes to
// describe and is produced piece by piece while it is sent.
class BodyPlan {
public:
    struct Part {
        std::string bytes;
        std::uint64_t times = 1;
    };

    explicit BodyPlan(std::vector<Part> parts);

    std::uint64_t Size() const { return size_; }
    // Up to `most` bytes of the body starting at `offset`.
    std::string Slice(std::uint64_t offset, std::size_t most) const;
    // The memory its parts take.
    std::uint64_t HeldBytes() const;

private:
    std::vector<Part> parts_;
    std::uint64_t size_ = 0;
};

// A fault serves several requests, each of them with the same body and
// description: those are shared rather than copied for each.
struct Fault {
    int count = 1;  // the number of requests it applies to
    std::chrono::milliseconds delay{0};
    bool closeConnection = false;
    std::optional<int> status;
    // Replaces the service's answer (the request is not run); null: none.
    std::shared_ptr<const BodyPlan> body;
    std::string contentType = "application/json";
    std::optional<std::uint64_t> truncateAt;  // bytes sent before the connection closes
    // The fault as it was queued, for the request log.
    std::shared_ptr<const nlohmann::json> description;
};

// The memory a queued fault takes: its body and its description, which may
// each be megabytes long.
std::uint64_t HeldBytes(const Fault& fault);

// At most this many faults wait at once, and faults of at most
// kMostQueuedFaultBytes (HeldBytes) together.
inline constexpr std::size_t kMostQueuedFaults = 10000;
// A listing of the queue names at most this many faults, or faults of this
// many bytes as JSON (at least one), and counts the others.
inline constexpr std::size_t kMostListedFaults = 100;
inline constexpr std::size_t kMostListedFaultBytes = 1 << 20;

// One fault from its JSON form (README.md lists the members); FaultError says what is wrong.
Fault ParseFault(const nlohmann::json& spec);
// An object is one fault, an array (of at most kMostQueuedFaults) several, applied in order.
std::vector<Fault> ParseFaults(const nlohmann::json& spec);

// The faults waiting for the next requests under /api/; thread-safe.
class FaultQueue {
public:
    // FaultError when more than kMostQueuedFaults, or faults of more than
    // kMostQueuedFaultBytes, would wait.
    void Add(std::vector<Fault> faults);
    // The fault for the request now arriving, if any; each fault serves `count` requests.
    std::optional<Fault> TakeNext();
    void Clear();
    // How many requests the queued faults will still affect.
    std::uint64_t Pending() const;
    // {"pending": N, "faults": [{"fault": as queued, "remaining": R}, ...], "unlisted": U,
    // "bytes": B, "most_bytes": M}: the faults in the order they apply, each
    // with the requests it will still affect, the first of them as far as the
    // listing's bounds go; and what they hold of their budget.
    nlohmann::json Listing() const;

private:
    std::uint64_t PendingLocked() const;  // with mutex_ held

    mutable std::mutex mutex_;  // guards faults_ and heldBytes_
    std::deque<Fault> faults_;
    std::uint64_t heldBytes_ = 0;  // HeldBytes of faults_
};

}  // namespace kestrove::devserver
