/*
 * Turns JSON descriptions into faults, produces their bodies in slices and keeps them in a bounded
 * queue. ParseFaults checks a whole request before FaultQueue::Add sees it, and Add accepts all of
 * its faults or none. TakeNext then hands out the front fault until its count is used up. Body and
 * description are constant and shared by pointer, so handing out a fault copies neither, and
 * HeldBytes gives the same figure when a fault leaves as when it came. The queue's byte total
 * depends on that.
 */
#include "tools/devserver/dev/fault_plan.h"

#include <algorithm>

#include "tools/devserver/dev/memory_size.h"

namespace kestrove::devserver {

namespace {

using nlohmann::json;

constexpr std::uint64_t kLargestBody = std::uint64_t{1} << 30;  // 1 GiB
constexpr std::int64_t kLongestDelayMs = 10 * 60 * 1000;

std::string TooManyFaults() {
    return "at most " + std::to_string(kMostQueuedFaults) + " faults may wait at once";
}

std::string TooManyBytes(std::uint64_t queued, std::uint64_t added) {
    return "the queued faults may hold at most " + std::to_string(kMostQueuedFaultBytes) +
           " bytes, bodies and descriptions together; they hold " + std::to_string(queued) +
           ", and these would add " + std::to_string(added) +
           " (\"parts\" repeats a run of bytes at the cost of one)";
}

// Two digits make one byte: "4a" gives 4 * 16 + 10 = 74. Empty input gives an empty string.
std::string FromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) {
        throw FaultError("hexadecimal bytes must come in pairs of digits");
    }
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int value = 0;
        for (const char c : hex.substr(i, 2)) {
            int digit;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                throw FaultError("\"" + hex + "\" is not hexadecimal");
            }
            value = value * 16 + digit;
        }
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// The member must exist, as operator[] on a constant JSON value does not allow a missing key;
// callers test with contains first. A number above the std::int64_t range turns negative when
// read, so it is refused only as long as `lowest` is not negative, as in all calls here.
std::int64_t IntegerMember(const json& spec, const char* name, std::int64_t lowest,
                           std::int64_t highest) {
    const json& value = spec[name];
    if (!value.is_number_integer() || value.get<std::int64_t>() < lowest ||
        value.get<std::int64_t>() > highest) {
        throw FaultError(std::string("\"") + name + "\" must be a whole number from " +
                         std::to_string(lowest) + " to " + std::to_string(highest));
    }
    return value.get<std::int64_t>();
}

std::string TextMember(const json& spec, const char* name) {
    if (!spec[name].is_string()) {
        throw FaultError(std::string("\"") + name + "\" must be a text");
    }
    return spec[name].get<std::string>();
}

BodyPlan::Part ParsePart(const json& part) {
    // The equality is true when both members are present or both are missing, so exactly one gets
    // through.
    if (!part.is_object() || part.contains("text") == part.contains("hex")) {
        throw FaultError("each of \"parts\" is an object with either \"text\" or \"hex\"");
    }
    BodyPlan::Part parsed;
    parsed.bytes =
        part.contains("text") ? TextMember(part, "text") : FromHex(TextMember(part, "hex"));
    if (part.contains("times")) {
        parsed.times = static_cast<std::uint64_t>(
            IntegerMember(part, "times", 0, static_cast<std::int64_t>(kLargestBody)));
    }
    return parsed;
}

}  // namespace

BodyPlan::BodyPlan(std::vector<Part> parts) : parts_(std::move(parts)) {
    for (const Part& part : parts_) {
        // Dividing the room left avoids the overflow that multiplying first could cause. A 3-byte
        // part in an empty plan may repeat 1073741824 / 3 = 357913941 times. An empty run is let
        // through with any count, and the test for it also prevents a division by zero.
        if (!part.bytes.empty() && part.times > (kLargestBody - size_) / part.bytes.size()) {
            throw FaultError("the body must not be larger than 1 GiB");
        }
        size_ += part.bytes.size() * part.times;
    }
}

// Walks the parts and uses up `offset` on those that lie before it. With "ab" three times and "c"
// twice, Slice(3, 4) starts at the second byte of a pair and gives "b", "ab" and "c", together
// "babc". An offset at or past the end gives an empty string.
std::string BodyPlan::Slice(std::uint64_t offset, std::size_t most) const {
    std::string slice;
    for (const Part& part : parts_) {
        if (slice.size() >= most) {
            break;
        }
        const std::uint64_t partSize = part.bytes.size() * part.times;
        // This also skips parts of size zero, which would otherwise divide by zero in the
        // remainder below.
        if (offset >= partSize) {
            offset -= partSize;
            continue;
        }
        std::uint64_t within = offset % part.bytes.size();
        std::uint64_t left = partSize - offset;
        if (part.bytes.size() == 1) {
            // Long runs of one byte ("x" fifty million times) in one step.
            slice.append(
                static_cast<std::size_t>(std::min<std::uint64_t>(left, most - slice.size())),
                part.bytes[0]);
            left = 0;
        }
        // Only the first round can start inside the run; `within` is then 0 and whole runs follow,
        // until the part or the room in the slice ends.
        while (left > 0 && slice.size() < most) {
            const std::size_t take = static_cast<std::size_t>(
                std::min<std::uint64_t>({part.bytes.size() - within, left, most - slice.size()}));
            slice.append(part.bytes, static_cast<std::size_t>(within), take);
            left -= take;
            within = 0;
        }
        offset = 0;
    }
    return slice;
}

std::uint64_t BodyPlan::HeldBytes() const {
    // Capacity is counted rather than size, because the vector holds that memory whether or not it
    // is filled.
    std::uint64_t bytes = sizeof(BodyPlan) + kBlockCost + parts_.capacity() * sizeof(Part);
    for (const Part& part : parts_) {
        bytes += MemoryOf(part.bytes);
    }
    return bytes;
}

std::uint64_t HeldBytes(const Fault& fault) {
    std::uint64_t bytes = sizeof(Fault);
    if (fault.body) {
        bytes += fault.body->HeldBytes();
    }
    if (fault.description) {
        bytes += sizeof(json) + kBlockCost + MemoryOf(*fault.description);
    }
    return bytes;
}

Fault ParseFault(const json& spec) {
    if (!spec.is_object()) {
        throw FaultError("a fault is a JSON object");
    }
    static const char* const kKnown[] = {"count",  "delay_ms",     "close",
                                         "status", "body",         "body_hex",
                                         "parts",  "content_type", "truncate_at"};
    // Unknown members are refused, so a misspelt "delay" is reported instead of queueing a fault
    // that does nothing.
    for (const auto& member : spec.items()) {
        const std::string& name = member.key();
        if (std::find_if(std::begin(kKnown), std::end(kKnown),
                         [&](const char* known) { return name == known; }) == std::end(kKnown)) {
            throw FaultError("unknown fault member \"" + name + "\"");
        }
    }

    Fault fault;
    fault.description = std::make_shared<const json>(spec);
    if (spec.contains("count")) {
        fault.count = static_cast<int>(IntegerMember(spec, "count", 1, 1000000));
    }
    if (spec.contains("delay_ms")) {
        fault.delay =
            std::chrono::milliseconds(IntegerMember(spec, "delay_ms", 0, kLongestDelayMs));
    }
    if (spec.contains("close")) {
        if (!spec["close"].is_boolean()) {
            throw FaultError("\"close\" must be true or false");
        }
        fault.closeConnection = spec["close"].get<bool>();
    }
    if (spec.contains("status")) {
        fault.status = static_cast<int>(IntegerMember(spec, "status", 200, 599));
    }
    // Each contains adds 0 or 1. An empty "body" still makes a plan, of size 0, so it replaces the
    // answer with an empty body, unlike no body member at all, which leaves the pointer null.
    const int bodies = spec.contains("body") + spec.contains("body_hex") + spec.contains("parts");
    if (bodies > 1) {
        throw FaultError("give only one of \"body\", \"body_hex\" and \"parts\"");
    }
    if (spec.contains("body")) {
        fault.body = std::make_shared<const BodyPlan>(
            std::vector<BodyPlan::Part>{{TextMember(spec, "body"), 1}});
    } else if (spec.contains("body_hex")) {
        fault.body = std::make_shared<const BodyPlan>(
            std::vector<BodyPlan::Part>{{FromHex(TextMember(spec, "body_hex")), 1}});
    } else if (spec.contains("parts")) {
        if (!spec["parts"].is_array()) {
            throw FaultError("\"parts\" must be a list");
        }
        std::vector<BodyPlan::Part> parts;
        for (const json& part : spec["parts"]) {
            parts.push_back(ParsePart(part));
        }
        fault.body = std::make_shared<const BodyPlan>(std::move(parts));
    }
    if (spec.contains("content_type")) {
        fault.contentType = TextMember(spec, "content_type");
    }
    if (spec.contains("truncate_at")) {
        fault.truncateAt = static_cast<std::uint64_t>(
            IntegerMember(spec, "truncate_at", 0, static_cast<std::int64_t>(kLargestBody)));
    }
    return fault;
}

std::vector<Fault> ParseFaults(const json& spec) {
    std::vector<Fault> faults;
    if (spec.is_array()) {
        // The length is checked before anything is parsed, so an overlong list costs no work for
        // each fault. An empty list is accepted and gives no faults.
        if (spec.size() > kMostQueuedFaults) {
            throw FaultError(TooManyFaults());
        }
        for (const json& one : spec) {
            faults.push_back(ParseFault(one));
        }
    } else {
        faults.push_back(ParseFault(spec));
    }
    return faults;
}

// The sizes are summed before the lock is taken, and both limits are tested before the first
// change, so a refused call leaves the queue as it was. With 9998 faults waiting, 2 more fit and 3
// are refused.
void FaultQueue::Add(std::vector<Fault> faults) {
    std::uint64_t added = 0;
    for (const Fault& fault : faults) {
        added += HeldBytes(fault);
    }
    std::lock_guard lock(mutex_);
    if (faults_.size() + faults.size() > kMostQueuedFaults) {
        throw FaultError(TooManyFaults() + "; " + std::to_string(faults_.size()) + " are queued");
    }
    if (heldBytes_ + added > kMostQueuedFaultBytes) {
        throw FaultError(TooManyBytes(heldBytes_, added));
    }
    heldBytes_ += added;
    for (Fault& fault : faults) {
        faults_.push_back(std::move(fault));
    }
}

std::optional<Fault> FaultQueue::TakeNext() {
    std::lock_guard lock(mutex_);
    if (faults_.empty()) {
        return std::nullopt;
    }
    Fault& front = faults_.front();
    // While more requests are due, the fault stays at the front and a copy is returned. The copy's
    // count is what remains after this request: a fault queued with 3 is returned with 2, then 1,
    // then taken out with 1.
    if (front.count > 1) {
        --front.count;
        return front;
    }
    // This must come before the move, which empties the pointers to body and description and would
    // make HeldBytes return too little.
    heldBytes_ -= HeldBytes(front);
    Fault taken = std::move(front);
    faults_.pop_front();
    return taken;
}

void FaultQueue::Clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
    heldBytes_ = 0;
}

std::uint64_t FaultQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return PendingLocked();
}

// Pending and Listing share this sum because the mutex is not recursive: Listing already holds it
// and would deadlock by calling Pending. The sum is 64 bits wide since 10000 faults of 1000000
// requests each make 10000000000.
std::uint64_t FaultQueue::PendingLocked() const {
    std::uint64_t pending = 0;
    for (const Fault& fault : faults_) {
        pending += static_cast<std::uint64_t>(fault.count);
    }
    return pending;
}

json FaultQueue::Listing() const {
    std::lock_guard lock(mutex_);
    json listed = json::array();
    std::size_t listedBytes = 0;
    for (const Fault& fault : faults_) {
        // A fault's body may be megabytes long: the listing stops before it
        // grows past its bound.
        const std::size_t bytes =
            fault.description->dump(-1, ' ', false, json::error_handler_t::replace).size();
        // The first fault is listed whatever its size, so the listing of a queue with faults is
        // never empty. Of two faults of 700000 bytes each, the second would bring 1400000, above
        // 1048576, so it is only counted in "unlisted".
        if (!listed.empty() &&
            (listed.size() == kMostListedFaults || listedBytes + bytes > kMostListedFaultBytes)) {
            break;
        }
        listed.push_back({{"fault", *fault.description}, {"remaining", fault.count}});
        listedBytes += bytes;
    }
    // This is computed before `listed` is moved into the answer, as its size cannot be relied on
    // afterwards.
    const std::size_t unlisted = faults_.size() - listed.size();
    return {{"pending", PendingLocked()},
            {"faults", std::move(listed)},
            {"unlisted", unlisted},
            {"bytes", heldBytes_},
            {"most_bytes", kMostQueuedFaultBytes}};
}

}  // namespace kestrove::devserver
