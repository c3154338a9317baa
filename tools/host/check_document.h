// `kestrove-host check-document FILE`: reads a definition document as the
// module does at Initialize and reports what the module would see.
#pragma once

#include <cstdio>
#include <string>

namespace host {

// Prints "ok: " and the counts of actions, conditions, expressions and
// properties of the current language to `out` ("ok: 41 actions, 32
// conditions, 58 expressions, 2 properties"), or the text the module's error
// box would show, or, for what is not a regular file (a directory, a device, a
// FIFO), why it is no document. Reads no more than a document may hold. A
// document without the marker line is read as the readable source the build
// makes the module's document from: as JSON, with a last line that says so.
// Returns the exit status: 0 for a usable document or source, else 1.
int CheckDocument(const std::string& path, std::FILE* out);

}  // namespace host
