// The console as the request lines reach it: a write that never waits for a
// reader, on each operating system in its own way.
#pragma once

#include <string>

namespace kestrove::devserver {

// Whether the console `fd` takes more now. False when it would hold the writer
// up (a pipe left full).
bool ConsoleTakesMore(int fd);

// Writes the whole of `text` to `fd`; false when the console refused a part of it.
bool WriteWhole(int fd, const std::string& text);

}  // namespace kestrove::devserver
