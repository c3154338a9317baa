// `kestrove-host check-document FILE`: reads a definition document as the
// module does at Initialize and reports what the module would see.
#pragma once

#include <cstdio>
#include <string>

#include "platform/outcome.h"

namespace host {

// Prints "ok: " and the counts of actions, conditions, expressions and
// properties of the current language to `out` ("ok: 41 actions, 32
// conditions, 58 expressions, 2 properties"), or what the module would refuse:
// the text its error box would show when the document does not parse, or every
// error box the module at `modulePath` shows when it starts with the document
// beside it (its own checks of every entry and of its members against them).
// For what cannot be read it names the path with the system's reason, and for
// what is not a regular file (a directory, a device, a FIFO) says why it is no
// document. Reads no more than a document may hold. A document without the
// marker line is read as the readable source the build makes the module's
// document from: as JSON, with a last line that says so. Returns the exit
// status: 0 for a usable document or source, else 1.
int CheckDocument(const std::string& path, const platform::Outcome<std::string>& modulePath,
                  std::FILE* out);

}  // namespace host
