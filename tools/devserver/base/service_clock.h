// The service's clock: the system time plus an offset that developers (and
// tests) can set, so that session expiry and "N days ago" texts can be
// exercised without waiting.
#pragma once

#include <atomic>
#include <cstdint>

namespace kestrove::devserver {

// The times the service counts with, in seconds of the Unix epoch: from 1970
// to the last second of 9999. Keeping every stored time and the clock inside
// them keeps every difference of two times far from overflow.
inline constexpr std::int64_t kEarliestTime = 0;
inline constexpr std::int64_t kLatestTime = 253402300799;

inline bool IsServiceTime(std::int64_t time) {
    return time >= kEarliestTime && time <= kLatestTime;
}

class ServiceClock {
public:
    // Seconds of the Unix epoch, offset included.
    std::int64_t Now() const;
    // False, leaving the offset as it was, when the clock would leave the
    // service's times.
    bool SetOffset(std::int64_t seconds);
    std::int64_t Offset() const { return offset_; }

private:
    std::atomic<std::int64_t> offset_{0};
};

}  // namespace kestrove::devserver
