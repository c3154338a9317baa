// printf-style formatting of UTF-8 text, shared by error boxes and trace lines.
#pragma once

#include <cstdarg>
#include <optional>
#include <string>

namespace Edif {

// The formatted bytes, or nothing when the C library reports a formatting
// error. `arguments` is consumed.
std::optional<std::string> FormatUtf8(const char* format, std::va_list arguments);

}  // namespace Edif
