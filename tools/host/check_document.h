// `kestrove-host check-document FILE`: reads a definition document as the
// module does at Initialize and reports what the module would see.
#pragma once

#include <cstdio>
#include <string>

namespace host {

// Prints "ok" and the counts of actions, conditions, expressions and
// properties of the current language to `out`, or the text the module's error
// box would show, or, for what is not a regular file (a directory, a device, a
// FIFO), why it is no document. Reads no more than a document may hold.
// Returns the exit status: 0 for a usable document, else 1.
int CheckDocument(const std::string& path, std::FILE* out);

}  // namespace host
