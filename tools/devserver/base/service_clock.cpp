/*
 * Adds an atomic offset to the system time, which is read afresh on each call.
 */
#include "tools/devserver/base/service_clock.h"

#include <chrono>

namespace kestrove::devserver {

namespace {

std::int64_t SystemTime() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

}  // namespace

std::int64_t ServiceClock::Now() const {
    return SystemTime() + offset_.load();
}

bool ServiceClock::SetOffset(std::int64_t seconds) {
    std::int64_t shifted = 0;
    // Overflow is tested first because the range check needs a valid sum; offset_ is written only
    // after both pass.
    if (__builtin_add_overflow(SystemTime(), seconds, &shifted) || !IsServiceTime(shifted)) {
        return false;
    }
    offset_ = seconds;
    return true;
}

}  // namespace kestrove::devserver
