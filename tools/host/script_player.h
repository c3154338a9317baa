// Plays a game script against the module loaded through its exports, as the
// runtime would run a game built from it, and writes the transcript.
#pragma once

#include <cstdio>
#include <string>

namespace host {

struct PlayOptions {
    std::string modulePath;  // UTF-8
    bool trace = false;      // also the module's trace lines
};

// Plays `scriptText`, writing JSON Lines to `out`. Returns 0, or 1 after an
// {"error": ...} line (a script error or a failed `wait`). Whatever happens,
// the instance is destroyed and the module unloaded before it returns.
int PlayScript(const std::string& scriptText, const PlayOptions& options, std::FILE* out);

}  // namespace host
