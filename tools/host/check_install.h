// `kestrove-host check-install FUSION_FOLDER`: which build of the object a
// Fusion installation holds, before a game is built for players. Every build is
// named KestroveGameAPI.mfx, so only the module itself can tell a build made
// for a local service from the release.
#pragma once

#include <cstdio>
#include <string>

namespace host {

// Reads the build of Extensions/KestroveGameAPI.mfx (the editor's copy) and of
// Data/Runtime/KestroveGameAPI.mfx (the one a built game carries) under
// `fusionFolder` (UTF-8) from each module's build information, without
// starting it, and writes a line for each: the release build or a local one,
// its version and the address it talks to; then what to do. Returns 0 when
// both are release builds, else 1 (a local build, a missing or unreadable one).
int CheckInstall(const std::string& fusionFolder, std::FILE* out);

}  // namespace host
