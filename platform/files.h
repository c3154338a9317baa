// Files named by the game or looked for beside the module.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/outcome.h"
#include "platform/text.h"

namespace platform {

// True when `path` names an existing file that is not a directory.
bool IsExistingFile(const WideString& path);
// Opens a file by wide path; mode as for fopen ("rb", "r"). Shares read and write.
std::FILE* OpenFile(const WideString& path, const char* mode);
// The system's words for why the last OpenFile on this thread returned null.
std::string WhyOpenFileFailed();
// Reads the regular file at `path` from its start, handing each piece read to
// `take` until the file ends or `take` returns false. The file is opened for
// reading only, shared for reading and writing, and without waiting for
// anything (a FIFO without a writer), and what was opened is checked to be a
// regular file before anything is read: a FIFO, a device or a directory is
// refused. A failure after some pieces were taken means those were not the
// whole file. The reason of a failure is one of the three below, which follow
// "the file PATH" in a sentence.
Outcome<void> ReadRegularFile(const WideString& path,
                              const std::function<bool(std::string_view)>& take);

inline constexpr char kFileCannotBeOpened[] = "cannot be opened";
inline constexpr char kFileIsNotRegular[] = "is not a regular file";
inline constexpr char kFileNotReadToItsEnd[] = "could not be read to its end";

}  // namespace platform
