// Why a file that the game named was not read, in the system's words, for the
// line that tells the game's maker.
#pragma once

#include <string>

#include "platform/text.h"

namespace platform {

// The system's reason why `path` does not open for reading, or, when it opens,
// why it cannot be read as a file (a directory); empty when it opens as a
// regular file. It looks again after a read failed, opening without waiting,
// so it answers for the file as it is now.
std::string WhyFileIsNotReadable(const WideString& path);

// The folder that a relative `path` is taken relative to, the working
// directory (UTF-8); empty when `path` is absolute or the folder is unknown.
std::string FolderOfRelativePath(const WideString& path);

}  // namespace platform
