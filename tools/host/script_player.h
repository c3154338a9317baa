// Plays a game script against the module loaded through its exports, as the
// runtime would run a game built from it, and writes the transcript.
#pragma once

#include <filesystem>
#include <string>

#include "tools/host/transcript.h"

namespace host {

struct PlayOptions {
    std::string modulePath;                 // UTF-8
    bool trace = false;                     // also the module's trace lines
    std::filesystem::path scriptDirectory;  // where `editdata` files are looked up
};

// Plays `scriptText` into `transcript`. Returns 0, or 1 after an error line (a
// script error or a failed `wait`). Whatever happens, the instance is
// destroyed and the module unloaded before it returns.
int PlayScript(const std::string& scriptText, const PlayOptions& options, Transcript& transcript);

}  // namespace host
