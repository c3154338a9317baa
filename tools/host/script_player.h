// Plays a game script against the module loaded through its exports, as the
// runtime would run a game built from it, and writes the transcript. Nothing
// is played of a script that does not parse (script_parser.h) or does not
// pass the check against the module's document (script_check.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tools/host/transcript.h"

namespace host {

struct PlayOptions {
    std::string modulePath;                 // UTF-8
    std::filesystem::path scriptDirectory;  // where `editdata` files are looked up
    // The longest a `sleep` lasts, when set: a test plays a script's pauses without waiting
    // out their real time (the frames follow the shortened time).
    std::optional<int> sleepLimitMs;
};

// Plays `scriptText` into `transcript`. Returns 0, or 1 after an error line (a
// script error or a failed `wait`). Whatever happens, the instance is
// destroyed and the module unloaded before it returns.
int PlayScript(const std::string& scriptText, const PlayOptions& options, Transcript& transcript);

}  // namespace host
