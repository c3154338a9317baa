// A game script played by kestrove-host, the program, as a game maker plays one.
#pragma once

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace test_support {

// Writes `script` as game.game into a fresh folder and plays it there (the
// folder is also the working directory) with `hostProgram` and the module at
// `modulePath`; `options` come before the script.
ProgramRun PlayGameScript(const std::string& hostProgram, const std::string& modulePath,
                          const std::string& script, const std::vector<std::string>& options = {});

}  // namespace test_support
