// The service's clock: the system time plus an offset that developers (and
// tests) can set, so that session expiry and "N days ago" texts can be
// exercised without waiting.
#pragma once

#include <atomic>
#include <cstdint>

namespace kestrove::devserver {

class ServiceClock {
public:
    // Seconds of the Unix epoch, offset included.
    std::int64_t Now() const;
    void SetOffset(std::int64_t seconds) { offset_ = seconds; }
    std::int64_t Offset() const { return offset_; }

private:
    std::atomic<std::int64_t> offset_{0};
};

}  // namespace kestrove::devserver
