/*
 * Checks how a zero-separated argument list becomes one command line. Fixed byte strings go
 * through CommandLineFromProcArguments and are compared with the expected line, then the running
 * process's own command line is checked against its executable path.
 */
#include "platform/posix/command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "platform/text_conversion.h"

namespace {

struct CommandLineCase {
    const char* name;
    std::string arguments;  // as /proc/self/cmdline lists them
    std::string line;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, JoinsAsWindowsShowsIt) {
    EXPECT_EQ(platform::CommandLineFromProcArguments(GetParam().arguments), GetParam().line);
}

using namespace std::string_literals;
// The s suffix keeps the zeros inside each literal; a plain C string would end at the first one
// and lose the later arguments.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(CommandLineCase{"Nothing", ""s, ""},
                    CommandLineCase{"ProgramOnly", "/usr/bin/game\0"s, "/usr/bin/game"},
                    CommandLineCase{"BlanksAreQuoted",
                                    "/opt/my games/stdrt\0/SF\0D:\\games\\my g.mfa\0"s,
                                    "\"/opt/my games/stdrt\" /SF \"D:\\games\\my g.mfa\""},
                    // A missing final zero (a truncated listing) still gives the argument.
                    CommandLineCase{"NoFinalZero", "run\0-v"s, "run -v"}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

TEST(CommandLineTest, ProcessCommandLineStartsWithTheProgram) {
    const std::string line = platform::WideToUtf8(platform::CommandLine());
    const std::string program = platform::WideToUtf8(platform::ExecutablePath());
    // For "/usr/bin/game" this gives "game"; without a slash, rfind's npos plus 1 wraps to 0 and
    // the whole text is kept.
    const std::string name = program.substr(program.rfind('/') + 1);
    const std::string firstArgument = line.substr(0, line.find(' '));
    // Searches for the name instead of comparing for equality, since the first argument may carry
    // a directory or an opening quote.
    EXPECT_NE(firstArgument.find(name), std::string::npos) << line;
}

}  // namespace
