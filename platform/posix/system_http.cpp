/*
 * Stands in for a system HTTP client: each request fails at once, so Stop has nothing to
 * interrupt.
 */
#include "platform/system_http.h"

namespace platform {

SystemHttpStop::SystemHttpStop() = default;
SystemHttpStop::~SystemHttpStop() = default;
void SystemHttpStop::Stop() {}

Outcome<HttpReply> SystemHttpGet(const SystemHttpRequest& /*request*/, SystemHttpStop& /*stop*/) {
    return Fail("this system has no HTTP client of its own");
}

}  // namespace platform
