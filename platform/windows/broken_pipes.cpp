#include "platform/broken_pipes.h"

namespace platform {

// Windows raises no signal for a broken connection.
QuietBrokenPipes::QuietBrokenPipes() = default;
QuietBrokenPipes::~QuietBrokenPipes() = default;

}  // namespace platform
