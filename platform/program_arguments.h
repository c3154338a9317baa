// A program's command-line arguments as UTF-8, whatever the system's code page:
// on Windows they are taken from the wide command line, so that a path with
// any letter in it reaches the program as it was typed.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments main() received, the program's name first. On Windows `argv`
// is not read: its texts are in the ANSI code page, which cannot hold every
// letter of a path.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace platform
