// The Windows side of the platform seam, run under Wine: paths of the program and of a
// library, files by wide (non-ASCII) paths, resources, the command line, the ANSI code
// page and the debugger output.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/observation.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/text_conversion.h"
#include "platform/user_state.h"
#include "tests/support/unique_directory.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(const WideString& wide) {
    return platform::WideToUtf8(wide);
}

TEST(WindowsPaths, ExecutablePathIsThisProgramAndAbsolute) {
    const std::string path = Utf8(platform::ExecutablePath());
    // Keeps the substr below in range. An absolute path has a drive letter, then a colon and a
    // backslash at positions 1 and 2.
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.substr(1, 2), ":\\") << path;
    EXPECT_NE(path.find("platform_windows_test.exe"), std::string::npos) << path;
    EXPECT_EQ(platform::ModulePath(), platform::ExecutablePath());
}

TEST(WindowsPaths, ModulePathInsideALibraryNamesTheLibrary) {
    HMODULE library = LoadLibraryW(fs::path(MODULE_PATH_PROBE).wstring().c_str());
    ASSERT_NE(library, nullptr) << GetLastError();
    // GetProcAddress returns a generic function pointer; the step through void* lets it be cast to
    // the probe's unrelated signature without a compiler warning.
    auto probe = reinterpret_cast<void (*)(char*, std::size_t)>(
        reinterpret_cast<void*>(GetProcAddress(library, "ProbeModulePath")));
    ASSERT_NE(probe, nullptr);
    char reported[1024] = {};
    // The path is copied into this program's buffer, so it can still be read once the library is
    // freed.
    probe(reported, sizeof reported);
    FreeLibrary(library);
    // Compares the files and not the spelling, since the two paths may differ in separators or
    // case. The probe reports UTF-8, hence u8path.
    EXPECT_TRUE(fs::equivalent(fs::u8path(reported), fs::path(MODULE_PATH_PROBE))) << reported;
}

TEST(WindowsPaths, CommandLineStartsWithTheProgram) {
    const std::string line = Utf8(platform::CommandLine());
    // Looks only before the first ".exe", so a later argument naming the program would not satisfy
    // the check. The name may follow a quote or a directory, which is why it is searched for and
    // not compared from the start.
    EXPECT_NE(line.substr(0, line.find(".exe")).find("platform_windows_test"), std::string::npos)
        << line;
}

class WindowsFiles : public testing::Test {
protected:
    void SetUp() override {
        directory = test_support::MakeUniqueDirectory("ks-windows-files-");
        // A name outside the ANSI code page: only a wide path reaches it.
        file = directory / fs::path(L"caf\u00E9 \u4E2D.json");
        std::FILE* out = _wfopen(file.c_str(), L"wb");
        ASSERT_NE(out, nullptr);
        std::fputs("{\"a\":1}", out);
        std::fclose(out);
    }
    void TearDown() override { fs::remove_all(directory); }
    WideString Wide(const fs::path& path) { return path.wstring(); }
    fs::path directory, file;
};

TEST_F(WindowsFiles, OnlyRegularFilesExist) {
    EXPECT_TRUE(platform::IsExistingFile(Wide(file)));
    EXPECT_FALSE(platform::IsExistingFile(Wide(directory)));
    EXPECT_FALSE(platform::IsExistingFile(Wide(directory / "missing.json")));
    EXPECT_FALSE(platform::IsExistingFile(WideString()));
}

TEST_F(WindowsFiles, OpensByWidePathWhileAnotherHandleWrites) {
    // Held open for appending while the platform opens the same file, so the open must allow
    // sharing with a writer. Nothing is written, so the content read stays as SetUp left it.
    std::FILE* writer = _wfopen(Wide(file).c_str(), L"ab");
    ASSERT_NE(writer, nullptr);
    std::FILE* in = platform::OpenFile(Wide(file), "rb");
    ASSERT_NE(in, nullptr);
    char content[16] = {};
    const std::size_t read = std::fread(content, 1, sizeof content - 1, in);
    std::fclose(in);
    std::fclose(writer);
    EXPECT_EQ(std::string(content, read), "{\"a\":1}");
    EXPECT_EQ(platform::OpenFile(Wide(directory / "missing.json"), "rb"), nullptr);
    EXPECT_EQ(platform::OpenFile(Wide(directory), "rb"), nullptr);
}

// windows_platform_test.rc gives this program resource "EDIF" 102 and string 720.
TEST(WindowsResources, TheProgramsOwnResource) {
    std::string bytes;
    ASSERT_TRUE(platform::LoadModuleResource("EDIF", 102, &bytes));
    EXPECT_EQ(bytes, "resource bytes");
    EXPECT_FALSE(platform::LoadModuleResource("EDIF", 103, &bytes));
}

TEST(WindowsResources, StringOfAFileLoadedAsData) {
    WideString text;
    ASSERT_TRUE(platform::LoadFileStringResource(platform::ExecutablePath(), 720, 20, &text));
    EXPECT_EQ(text, WIDE("1036"));
    // Emptied so that the last check covers both failing calls below.
    text.clear();
    // Windows stores strings in blocks of 16, and 720 to 735 share one. So 721 finds a block that
    // exists but an empty entry in it, which must count as missing.
    EXPECT_FALSE(platform::LoadFileStringResource(platform::ExecutablePath(), 721, 20, &text));
    EXPECT_FALSE(platform::LoadFileStringResource(WIDE("Z:\\no\\such.exe"), 720, 20, &text));
    EXPECT_TRUE(text.empty());
}

TEST(WindowsText, AnsiIsCodePage1252UnderTheCLocale) {
    bool lossless = true;
    // In code page 1252 the byte E9 is the accented e and 80 the euro sign. The ideograph U+4E2D
    // below has no byte there, so it becomes one question mark and clears the flag.
    EXPECT_EQ(platform::WideToAnsi(WIDE("caf\u00E9 \u20AC"), &lossless), "caf\xE9 \x80");
    EXPECT_TRUE(lossless);
    EXPECT_EQ(platform::WideToAnsi(WIDE("a\u4E2Db"), &lossless), "a?b");
    EXPECT_FALSE(lossless);
}

// Global because the observer is a plain function pointer and has no context argument to carry a
// list.
std::vector<WideString> heard;
void Hear(int kind, const WideChar* first, const WideChar*) {
    // Events of other kinds are passed over, so a message box would not enter the list.
    if (kind == static_cast<int>(platform::Observed::TraceLine)) {
        heard.emplace_back(first);
    }
}

// This user's state folder is the known folder LocalAppData's (which Windows
// also gives its programs as %LOCALAPPDATA%), whatever else the environment
// says: XDG_STATE_HOME, which the POSIX side reads, names another folder here.
TEST(WindowsUserState, IsTheKnownFolderLocalAppData) {
    wchar_t localAppData[MAX_PATH] = {};
    // The call returns 0 when the variable is missing, so this also makes sure there is something
    // to compare with.
    ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", localAppData, MAX_PATH), 0u);
    ASSERT_EQ(_wputenv_s(L"XDG_STATE_HOME", L"C:\\elsewhere"), 0);
    const platform::Outcome<WideString> folder = platform::UserStateDirectory();
    const platform::Outcome<WideString> file = platform::LocalServiceAddressFile("::1", 8080);
    // An empty value removes the variable. This comes before the assertions, since a failing one
    // leaves the test at once and later tests would inherit the setting.
    _wputenv_s(L"XDG_STATE_HOME", L"");
    ASSERT_TRUE(folder.ok()) << folder.reason();
    // The folder ends with a backslash, so a file name can be appended directly, as the check
    // below does.
    EXPECT_EQ(folder.value(), std::wstring(localAppData) + L"\\Kestrove\\");
    ASSERT_TRUE(file.ok()) << file.reason();
    // A file name cannot hold a colon, so the address "::1" turns into "__1", followed by the
    // port.
    EXPECT_EQ(file.value(), folder.value() + L"local-service-__1-8080.txt");
}

TEST(WindowsDebugOutput, ReachesTheObserverAndTheDebugger) {
    // A receiver is reported although no observer is installed yet and no debugger is attached.
    EXPECT_TRUE(platform::DebugOutputHasReceiver());
    EXPECT_FALSE(platform::IsDebuggerAttached());
    platform::SetObserver(&Hear);
    platform::DebugOutput(WIDE("trace \u00E9\n"));
    // A null line is dropped: the list below holds just the one line sent before it.
    platform::DebugOutput(nullptr);
    platform::SetObserver(nullptr);
    EXPECT_EQ(heard, std::vector<WideString>{WIDE("trace \u00E9\n")});
}

}  // namespace
