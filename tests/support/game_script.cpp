/*
 * Plays a script from a scratch folder through RunProgram, passing the script's path as the last
 * argument; the folder goes on return, when the output is already in the result.
 */
#include "tests/support/game_script.h"

namespace test_support {

ProgramRun PlayGameScript(const std::string& hostProgram, const std::string& modulePath,
                          const std::string& script, const std::vector<std::string>& options) {
    ScratchDirectory folder;
    const std::string path = folder.Write("game.game", script);
    std::vector<std::string> args = {hostProgram, "--module", modulePath};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path);
    return RunProgram(args, folder.path());
}

}  // namespace test_support
