/*
 * Constructing and destroying the console object runs no code of its own here.
 */
#include "platform/console.h"

namespace platform {

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

}  // namespace platform
