// Which module kestrove-host loads when none is named with --module.
#pragma once

#include <string>

#include "platform/outcome.h"

namespace host {

// The module beside the program `programPath` (UTF-8), looked for in this order:
// 1. KestroveGameAPI.mfx in the program's own folder;
// 2. in the developer kit, where the program sits beside the kit's module
//    folder: Data/Runtime/KestroveGameAPI.mfx in the one folder beside the
//    program whose name begins with "local-module";
// 3. in a build tree, where the program is tools/host/ of the tree:
//    ../../module/KestroveGameAPI.mfx.
// The first that is a file wins. A failure says where it looked, or names the
// kit's folders when there is more than one to choose from.
platform::Outcome<std::string> DefaultModulePath(const std::string& programPath);

// The rule above in a sentence, for the program's help.
extern const char* const kDefaultModuleRule;

}  // namespace host
