/*
 * Checks how a program path and a command line turn into the application path. A table of cases
 * runs through ComputeApplicationPaths and then SelectApplicationPath, with text converted from
 * and to UTF-8 at the edges, and covers the option bits, the recognition of the test player and
 * the parsing of the command line. A last test asks about the running process, where the test
 * program must not be taken for the player.
 */
#include "sdk/application_path.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"
#include "platform/text_conversion.h"
#include "sdk/diagnostics.h"

namespace {

const char kPlayer[] = "C:\\Users\\kim\\AppData\\Local\\Temp\\mmf3A1.tmp\\STDRT.EXE";
const char kPlayerDirectory[] = "C:\\Users\\kim\\AppData\\Local\\Temp\\mmf3A1.tmp";
const char kPlayerCommand[] =
    "\"C:\\Users\\kim\\AppData\\Local\\Temp\\mmf3A1.tmp\\STDRT.EXE\" /SF \"D:\\games\\g.mfa\" "
    "/CHILD";

struct PathCase {
    const char* name;
    std::string executable, commandLine;
    // A bit set: 1 asks for the directory instead of the file, 2 asks for the player instead of
    // the game it runs, and 3 combines both into the player's directory.
    unsigned options;
    std::string expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class ApplicationPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(ApplicationPathTest, Selects) {
    const Edif::ApplicationPaths paths = Edif::ComputeApplicationPaths(
        platform::Utf8ToWide(GetParam().executable), platform::Utf8ToWide(GetParam().commandLine));
    EXPECT_EQ(platform::WideToUtf8(Edif::SelectApplicationPath(paths, GetParam().options)),
              GetParam().expected);
}

// The quoted path after /SF counts when the executable ends in .tmp\stdrt.exe in any letter case;
// C:\Games\Game.exe ignores the marker. For the player, a missing marker or a missing quote falls
// back to the executable's own path.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationPathTest,
    testing::Values(
        PathCase{"PlayerGame", kPlayer, kPlayerCommand, 0, "D:\\games\\g.mfa"},
        PathCase{"PlayerGameDirectory", kPlayer, kPlayerCommand, 1, "D:\\games"},
        PathCase{"PlayerItself", kPlayer, kPlayerCommand, 2, kPlayer},
        PathCase{"PlayerDirectory", kPlayer, kPlayerCommand, 3, kPlayerDirectory},
        PathCase{"PlayerNameInAnyCase", "E:\\x.TmP\\StdRt.exe", "p /SF \"E:\\a.mfa\"", 0,
                 "E:\\a.mfa"},
        PathCase{"ShortestPlayerPath", ".tmp\\stdrt.exe", "p /SF \"g.mfa\"", 0, "g.mfa"},
        PathCase{"FirstMarkerWins", kPlayer, "p /SF \"A.mfa\" /SF \"B.mfa\"", 0, "A.mfa"},
        PathCase{"MissingMarker", kPlayer, "p /CHILD", 0, kPlayer},
        PathCase{"MarkerWithoutQuote", kPlayer, "p /SF D:\\games\\g.mfa", 0, kPlayer},
        PathCase{"MissingClosingQuote", kPlayer, "p /SF \"D:\\games\\g.mfa", 0, kPlayer},
        PathCase{"EmptyQuotedPath", kPlayer, "p /SF \"\"", 0, ""},
        PathCase{"NotInATmpFolder", "C:\\Fusion\\stdrt.exe", "p /SF \"D:\\g.mfa\"", 0,
                 "C:\\Fusion\\stdrt.exe"},
        PathCase{"OrdinaryGame", "C:\\Games\\Game.exe", "Game.exe /SF \"x\"", 0,
                 "C:\\Games\\Game.exe"},
        PathCase{"OrdinaryGameDirectory", "C:\\Games\\Game.exe", "", 1, "C:\\Games"},
        // Without a player path, option bit 1 changes nothing.
        PathCase{"OrdinaryGameNoPlayer", "C:\\Games\\Game.exe", "", 2, "C:\\Games\\Game.exe"},
        PathCase{"OrdinaryGameNoPlayerDirectory", "C:\\Games\\Game.exe", "", 3, "C:\\Games"},
        PathCase{"SlashDirectory", "/opt/games/run", "", 1, "/opt/games"},
        // The last backslash wins even when a slash follows it.
        PathCase{"BackslashBeforeSlash", "C:\\a/b\\c/d.exe", "", 1, "C:\\a/b"},
        PathCase{"NoSeparator", "game.exe", "", 1, ""}, PathCase{"RootFile", "/run", "", 1, ""}),
    [](const testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST(RunningApplicationPathTest, IsThisProgramOutsideTheTestPlayer) {
    // Resetting first keeps the answers below independent of what an earlier test in the same
    // process asked for.
    Edif::ResetRunningApplicationPathForTest();
    const WideString executable = platform::ExecutablePath();
    EXPECT_EQ(Edif::RunningApplicationPath(), executable);
    EXPECT_EQ(Edif::RunningApplicationPath(Edif::kPathTestPlayer), executable);
    // Cuts at whichever separator comes last, so the expectation holds for a path that has a
    // separator and no slash after its last backslash.
    EXPECT_EQ(Edif::RunningApplicationPath(Edif::kPathDirectoryOnly),
              executable.substr(0, executable.find_last_of(WIDE("\\/"))));
}

}  // namespace
