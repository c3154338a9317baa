#include "platform/system_http.h"

namespace platform {

Outcome<HttpReply> SystemHttpGet(const SystemHttpRequest& /*request*/) {
    return Fail("this system has no HTTP client of its own");
}

}  // namespace platform
