// The check of a game script before anything of it is played: everything
// that can be told from the script and the module's document (numbers,
// parameters, property titles, EDITDATA files, and whether an instance
// exists where the script needs one). Once an event may destroy the
// instance, whether it still exists is known only during play, which checks
// it then. The script's own grammar is checked first, by ParseScript.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/host/script_document.h"
#include "tools/host/script_parser.h"

namespace host {

// The blocks of a script's editdata statements, by the statement's line.
using EditDataBlocks = std::map<int, std::vector<std::uint8_t>>;

struct ScriptCheck {
    EditDataBlocks editData;
    std::string error;  // "line N: ..." when the script cannot be played
};

// `scriptDirectory` is where a relative editdata path starts.
ScriptCheck CheckScript(const std::vector<ScriptStatement>& statements,
                        const ScriptDocument& document,
                        const std::filesystem::path& scriptDirectory);

}  // namespace host
