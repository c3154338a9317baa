/*
 * Reads the system clock in whole Unix seconds and adds the offset that developers set.
 */
#include "tools/devserver/service_clock.h"

#include <chrono>

namespace kestrove::devserver {

std::int64_t ServiceClock::Now() const {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count() + offset_.load();
}

}  // namespace kestrove::devserver
