// How the running application's path is found, apart from the process, so
// that the test player's case can be checked anywhere.
#pragma once

#include "platform/text.h"

namespace Edif {

struct ApplicationPaths {
    WideString application;  // the game being run
    WideString player;       // the test player's own path; empty outside it
};

// From the executable's full path and the process's command line. The test
// player (an executable "...\X.tmp\stdrt.exe") names the game it runs after
// ` /SF "` on its command line.
ApplicationPaths ComputeApplicationPaths(WideStringView executablePath, WideStringView commandLine);

// Applies RunningApplicationPath's option bits to computed paths. The view
// points into `paths`.
WideStringView SelectApplicationPath(const ApplicationPaths& paths, unsigned options);

}  // namespace Edif
