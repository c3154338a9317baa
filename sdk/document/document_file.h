// Reading a copy of the definition document on disk. Only a regular file is
// read, and no more of it than one byte past what the reader accepts, so that a
// huge file, a device or a FIFO named like the document costs no more than a
// document at the limit, and the parse can still tell that it was over.
#pragma once

#include <string>

#include "platform/outcome.h"
#include "platform/text.h"

namespace Edif {

// Reads the file at `path` into `bytes`. Done also when the file was longer
// than the bytes read: ParseDocument then refuses them as too large. A
// failure's reason follows the file's name: "is not a regular file".
platform::Outcome<void> ReadDocumentFile(const WideString& path, std::string* bytes);

}  // namespace Edif
