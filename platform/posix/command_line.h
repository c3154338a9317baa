// How the POSIX stand-in shows the process's arguments as one command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Joins arguments with one blank, quoting an argument that holds a blank with
// double quotes, as Windows shows a command line.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// The arguments as the kernel lists them in /proc/self/cmdline, each ended by
// a zero byte, joined into one command line.
std::string CommandLineFromProcArguments(std::string_view zeroSeparated);

}  // namespace platform
