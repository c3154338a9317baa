/*
 * Rebuilds the process's command line as one text: the bytes of /proc/self/cmdline are cut at
 * their zero bytes, joined with blanks and converted from UTF-8. When the file cannot be read, the
 * result is empty.
 */
#include "platform/posix/command_line.h"

#include <fstream>
#include <iterator>

#include "platform/process.h"
#include "platform/text_conversion.h"

namespace platform {

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) {
            line += ' ';
        }
        if (argument.find(' ') != std::string::npos) {
            line += '"' + argument + '"';
        } else {
            line += argument;
        }
    }
    return line;
}

std::string CommandLineFromProcArguments(std::string_view zeroSeparated) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < zeroSeparated.size()) {
        std::size_t end = zeroSeparated.find('\0', start);
        // A last piece without its zero byte still counts as an argument.
        if (end == std::string_view::npos) {
            end = zeroSeparated.size();
        }
        arguments.emplace_back(zeroSeparated.substr(start, end - start));
        // Steps over the zero byte, so the closing one adds no empty argument: "a\0b c\0" is cut
        // at 1 and 5, start becomes 6, the size, and the line is: a "b c".
        start = end + 1;
    }
    return JoinCommandLine(arguments);
}

WideString CommandLine() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return Utf8ToWide(CommandLineFromProcArguments(raw));
}

}  // namespace platform
