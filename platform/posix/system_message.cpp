#include "platform/posix/system_message.h"

#include <cstring>

namespace platform {

std::string SystemMessage(int error) {
    char text[128] = {};
    // The GNU strerror_r returns its text, which may not be the buffer.
    return strerror_r(error, text, sizeof text);
}

}  // namespace platform
