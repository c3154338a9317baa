// Actions that read files on their request thread: authentication from the
// credentials file (action 1) and data-store values from files (actions 30 to 35).
#ifndef _WIN32
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/observation.h"
#include "platform/text_conversion.h"
#include "services/account/users.h"
#include "services/requests.h"
#include "tests/services/hosted_service.h"
#include "tests/support/unique_directory.h"
#include "tests/support/watchdog.h"

namespace services_test {
namespace {

using namespace std::string_literals;

// Trace lines the object writes while a test observes them.
std::mutex traceMutex;
std::vector<std::string> traceLines;

void ObserveTrace(int kind, const WideChar* first, const WideChar*) {
    if (kind != static_cast<int>(platform::Observed::TraceLine)) {
        return;
    }
    std::lock_guard lock(traceMutex);
    traceLines.push_back(Utf8(first));
}

std::vector<std::string> TraceLines() {
    std::lock_guard lock(traceMutex);
    return traceLines;
}

// The trace line of a file that was not read ends with the system's reason,
// whose words are the system's own: they are compared whole where they are
// known (POSIX), and only for being there elsewhere.
void ExpectUnreadFileLine(const std::vector<std::string>& lines, const std::string& start,
                          const std::string& posixReason) {
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
#ifdef _WIN32
    (void)posixReason;
    EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), start.size() + 2) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 2), ".\n") << lines[0];
#else
    EXPECT_EQ(lines[0], start + posixReason + ".\n");
#endif
}

class ObservedTraceLines {
public:
    ObservedTraceLines() {
        {
            std::lock_guard lock(traceMutex);
            traceLines.clear();
        }
        platform::SetObserver(&ObserveTrace);
    }
    ~ObservedTraceLines() { platform::SetObserver(nullptr); }
};

// A fresh directory per test; the credentials file is looked up in the
// working directory, so the test runs inside it.
class InScratchDirectory : public testing::Test {
protected:
    void SetUp() override {
        directory = test_support::MakeUniqueDirectory("ks-services-");
        previous = std::filesystem::current_path();
        std::filesystem::current_path(directory);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(directory);
    }

    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(directory / name, std::ios::binary) << bytes;
    }
    WideString PathOf(const std::string& name) {
        return platform::Utf8ToWide((directory / name).string());
    }

    std::filesystem::path directory;
    std::filesystem::path previous;
};

// A file that reads as `bytes` and then as zero bytes up to 64 GB, without
// taking that room on disk: only a reader that stops in time gets through it.
// (POSIX only: Windows would write every zero byte out.)
void WriteHuge(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    std::filesystem::resize_file(path, std::uintmax_t{1} << 36);
}

// A reader that blocks (a FIFO without writer) or never ends (a device, a huge
// file read whole) would hang the request thread and the destruction that
// joins it; the watchdog turns that into a failure.
constexpr auto kHangGuard = std::chrono::seconds(60);

// --- Action 1 ---------------------------------------------------------------------

using CredentialsAction = InScratchDirectory;

constexpr const char* kAuthTarget = "/api/game/v1_2/users/auth/?game_id=g1";

TEST_F(CredentialsAction, WithoutFileBeforeAuthenticationSendsEmptyIdentity) {
    HostedService service;
    service.ext->AuthenticateFromFile();
    ASSERT_TRUE(service.AwaitCondition(0));
    EXPECT_EQ(service.UnsignedTarget(0), kAuthTarget + "&username=&user_token="s);
    EXPECT_EQ(Utf8(service.ext->GetRequestTypeName()), "Auth");
}

TEST_F(CredentialsAction, WithoutFileSendsTheIdentityStoredBefore) {
    HostedService service;
    service.ext->Authenticate(WIDE("Ann Lee"), WIDE("t&k"));
    ASSERT_TRUE(service.AwaitCondition(0));
    service.ext->AuthenticateFromFile();
    ASSERT_TRUE(service.AwaitCondition(0, 2));
    EXPECT_EQ(service.UnsignedTarget(1), kAuthTarget + "&username=Ann+Lee&user_token=t%26k"s);
}

TEST_F(CredentialsAction, StoresAndSendsLinesTwoAndThree) {
    Write(".ks-credentials", "my game\r\n John Smith \r\ntok&en\r\n");
    HostedService service;
    service.ext->AuthenticateFromFile();
    ASSERT_TRUE(service.AwaitCondition(0));
    EXPECT_EQ(service.UnsignedTarget(0),
              kAuthTarget + "&username=+John+Smith+&user_token=tok%26en"s);
    EXPECT_EQ(Utf8(service.ext->GetUsername()), "+John+Smith+");
    EXPECT_EQ(Utf8(service.ext->GetUserToken()), "tok%26en");
}

TEST_F(CredentialsAction, EncodesEachByteOnItsOwn) {
    Write(".ks-credentials", "x\nJos\xE9\n\xC3\xA9t\xC3\xA9");
    HostedService service;
    service.ext->AuthenticateFromFile();
    ASSERT_TRUE(service.AwaitCondition(0));
    EXPECT_EQ(service.UnsignedTarget(0),
              kAuthTarget + "&username=Jos%E9&user_token=%C3%A9t%C3%A9"s);
    EXPECT_EQ(Utf8(service.ext->GetUsername()), "Jos%E9");
}

// A value whose line the file does not reach keeps exactly what was stored:
// it is not encoded a second time.
TEST_F(CredentialsAction, ShortFileKeepsTheUnreadValueAsStored) {
    Write(".ks-credentials", "x\nBob");
    HostedService service;
    service.ext->Authenticate(WIDE("Ann"), WIDE("a b&c"));
    ASSERT_TRUE(service.AwaitCondition(0));
    service.ext->AuthenticateFromFile();
    ASSERT_TRUE(service.AwaitCondition(0, 2));
    EXPECT_EQ(service.UnsignedTarget(1), kAuthTarget + "&username=Bob&user_token=a+b%26c"s);
    EXPECT_EQ(Utf8(service.ext->GetUserToken()), "a+b%26c");
}

TEST_F(CredentialsAction, LineAfterTheLastLineEndReadsAsEmpty) {
    Write(".ks-credentials", "x\n");
    HostedService service;
    service.ext->Authenticate(WIDE("Ann"), WIDE("a b"));
    ASSERT_TRUE(service.AwaitCondition(0));
    service.ext->AuthenticateFromFile();
    ASSERT_TRUE(service.AwaitCondition(0, 2));
    EXPECT_EQ(service.UnsignedTarget(1), kAuthTarget + "&username=&user_token=a+b"s);
    EXPECT_EQ(Utf8(service.ext->GetUsername()), "");
}

TEST_F(CredentialsAction, EmptyFileKeepsBothValues) {
    Write(".ks-credentials", "");
    HostedService service;
    service.ext->Authenticate(WIDE("A+B"), WIDE("%"));
    ASSERT_TRUE(service.AwaitCondition(0));
    service.ext->AuthenticateFromFile();
    ASSERT_TRUE(service.AwaitCondition(0, 2));
    EXPECT_EQ(service.UnsignedTarget(1), kAuthTarget + "&username=A%2BB&user_token=%25"s);
}

// Only the first three lines are used, and only they are read: the sign-in
// takes them from a huge file, and ignores a FIFO, without waiting on either.
TEST_F(CredentialsAction, ReadsOnlyWhatItUses) {
#ifdef _WIN32
    GTEST_SKIP() << "sparse files and FIFOs are POSIX's";
#else
    WriteHuge(directory / ".ks-credentials", "x\nAnn\ntok\n");
    HostedService service;
    {
        test_support::Watchdog watchdog("signing in from a huge credentials file", kHangGuard);
        service.ext->AuthenticateFromFile();
        ASSERT_TRUE(service.AwaitCondition(0));
    }
    EXPECT_EQ(service.UnsignedTarget(0), kAuthTarget + "&username=Ann&user_token=tok"s);

    std::filesystem::remove(directory / ".ks-credentials");
    ASSERT_EQ(mkfifo(".ks-credentials", 0600), 0);
    {
        test_support::Watchdog watchdog("signing in from a FIFO", kHangGuard);
        service.ext->AuthenticateFromFile();
        ASSERT_TRUE(service.AwaitCondition(0, 2));
    }
    EXPECT_EQ(service.UnsignedTarget(1), kAuthTarget + "&username=Ann&user_token=tok"s);
#endif
}

// Three lines that do not end within the bound are no credentials: the file
// is not used.
TEST_F(CredentialsAction, LinesPastTheBoundAreNotUsed) {
    Write(".ks-credentials", std::string(70000, 'x') + "\nBob\ntok\n");
    HostedService service;
    service.ext->Authenticate(WIDE("Ann"), WIDE("a"));
    ASSERT_TRUE(service.AwaitCondition(0));
    service.ext->AuthenticateFromFile();
    ASSERT_TRUE(service.AwaitCondition(0, 2));
    EXPECT_EQ(service.UnsignedTarget(1), kAuthTarget + "&username=Ann&user_token=a"s);
}

// A sign-in stores its name and token in one update: a request composed
// meanwhile never carries one sign-in's name with another's token.
TEST_F(CredentialsAction, NameAndTokenChangeTogether) {
    Write(".ks-credentials", "x\nfile-user\nfile-token\n");
    HostedService service;
    Extension& ext = *service.ext;
    std::atomic<bool> done{false};
    std::thread signIns([&] {
        for (int i = 0; i < 5000; ++i) {
            ConfigSnapshot config;
            RequestArguments fromFile;
            StoreCredentialsFileIdentity(ext, requests::kAuthenticateFromFile, config, fromFile);
            RequestArguments given{WIDE("given-user"), WIDE("given-token")};
            StoreGivenIdentity(ext, requests::kAuthenticate, config, given);
        }
        done = true;
    });
    const WideString fileUser = WIDE("file-user");
    const WideString fileToken = WIDE("file-token");
    const WideString givenUser = WIDE("given-user");
    const WideString givenToken = WIDE("given-token");
    int mixed = 0;
    while (!done) {
        const ConfigSnapshot config = ext.Config();
        const bool fromFile = config.username == fileUser && config.userToken == fileToken;
        const bool given = config.username == givenUser && config.userToken == givenToken;
        const bool none = config.username.empty() && config.userToken.empty();
        mixed += fromFile || given || none ? 0 : 1;
    }
    signIns.join();
    EXPECT_EQ(mixed, 0);
}

// --- Actions 31, 32, 34, 35 ---------------------------------------------------------

using FileActions = InScratchDirectory;

constexpr const char* kFileIds = "?game_id=g1&username=Ann&user_token=tok";

TEST_F(FileActions, SetGameDataFromEmptyFile) {
    Write("empty.txt", "");
    HostedService service;
    service.ext->SetGameDataFromFile(WIDE("k"), PathOf("empty.txt").c_str());
    ASSERT_TRUE(service.AwaitCondition(24));
    EXPECT_EQ(Utf8(service.ext->GetRequestTypeName()), "SetData");
    EXPECT_EQ(service.UnsignedTarget(0), "/api/game/v1_2/data-store/set/?game_id=g1&key=k&data=");
}

TEST_F(FileActions, UpdateGameDataSendsOperationBeforeData) {
    Write("value.txt", "a b&c");
    HostedService service;
    service.ext->UpdateGameDataFromFile(WIDE("k=1"), PathOf("value.txt").c_str(), WIDE("append"));
    ASSERT_TRUE(service.AwaitCondition(25));
    EXPECT_EQ(Utf8(service.ext->GetRequestTypeName()), "UpdateData");
    EXPECT_EQ(service.UnsignedTarget(0),
              "/api/game/v1_2/data-store/update/?game_id=g1&key=k%3D1&operation=append"
              "&data=a+b%26c");
}

TEST_F(FileActions, SetPlayerDataSendsCrLfBytes) {
    Write("lines.txt", "one\r\ntwo\r\n");
    HostedService service;
    service.ext->Authenticate(WIDE("Ann"), WIDE("tok"));
    ASSERT_TRUE(service.AwaitCondition(0));
    service.ext->SetPlayerDataFromFile(WIDE("k"), PathOf("lines.txt").c_str());
    ASSERT_TRUE(service.AwaitCondition(27));
    EXPECT_EQ(service.UnsignedTarget(1),
              "/api/game/v1_2/data-store/set/"s + kFileIds + "&key=k&data=one%0D%0Atwo%0D%0A");
}

TEST_F(FileActions, UpdatePlayerDataSendsIdentityKeyOperationData) {
    Write("value.txt", "v");
    HostedService service;
    service.ext->Authenticate(WIDE("Ann"), WIDE("tok"));
    ASSERT_TRUE(service.AwaitCondition(0));
    service.ext->UpdatePlayerDataFromFile(WIDE("k"), PathOf("value.txt").c_str(), WIDE(""));
    ASSERT_TRUE(service.AwaitCondition(28));
    EXPECT_EQ(service.UnsignedTarget(1),
              "/api/game/v1_2/data-store/update/"s + kFileIds + "&key=k&operation=&data=v");
}

TEST_F(FileActions, ZeroByteEndsTheContent) {
    Write("zero.bin", "ab\0cd"s);
    HostedService service;
    service.ext->SetGameDataFromFile(WIDE("k"), PathOf("zero.bin").c_str());
    ASSERT_TRUE(service.AwaitCondition(24));
    EXPECT_EQ(service.UnsignedTarget(0), "/api/game/v1_2/data-store/set/?game_id=g1&key=k&data=ab");
}

TEST_F(FileActions, BytesAboveAsciiEachGoOutAsTheirOwnEscape) {
    std::string bytes;
    std::string escaped;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        bytes.push_back(static_cast<char>(byte));
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", byte);
        escaped += escape;
    }
    Write("high.bin", bytes);
    HostedService service;
    service.ext->SetGameDataFromFile(WIDE("k"), PathOf("high.bin").c_str());
    ASSERT_TRUE(service.AwaitCondition(24));
    EXPECT_EQ(service.UnsignedTarget(0),
              "/api/game/v1_2/data-store/set/?game_id=g1&key=k&data=" + escaped);
}

TEST_F(FileActions, ContentAtTheLimitIsSent) {
    Write("letters.txt", std::string(500000, 'a'));
    HostedService service;
    service.ext->SetGameDataFromFile(WIDE("k"), PathOf("letters.txt").c_str());
    // Whatever the test server makes of so long a target, the request was made.
    ASSERT_TRUE(service.AwaitCondition(24));
}

TEST_F(FileActions, ContentOverTheLimitIsNotSent) {
    Write("amps.txt", std::string(200000, '&'));
    HostedService service;
    testing::internal::CaptureStderr();
    ObservedTraceLines observed;
    service.ext->SetGameDataFromFile(WIDE("k"), PathOf("amps.txt").c_str());
    service.DestroyObject();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(service.server.RequestCount(), 0u);
    EXPECT_EQ(service.GeneratedTotal(), 0);
    EXPECT_EQ(TraceLines(),
              std::vector<std::string>{"KestroveGameAPI: action 31 (SetGameDataFromFile) sent "
                                       "nothing: the file \"" +
                                       platform::WideToUtf8(PathOf("amps.txt")) +
                                       "\" holds more than the 500000 characters a request "
                                       "carries once encoded.\n"});
}

TEST_F(FileActions, MissingFileWritesTheErrorLineOnly) {
    HostedService service;
    const WideString path = PathOf(
        "n\xC3\xA9"
        "ant.txt");
    testing::internal::CaptureStderr();
    ObservedTraceLines observed;
    service.ext->UpdatePlayerDataFromFile(WIDE("k"), path.c_str(), WIDE("op"));
    service.DestroyObject();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to open file: " + platform::WideToUtf8(path) + "\n");
    EXPECT_EQ(service.server.RequestCount(), 0u);
    EXPECT_EQ(service.GeneratedTotal(), 0);
    ExpectUnreadFileLine(TraceLines(),
                         "KestroveGameAPI: action 35 (UpdatePlayerDataFromFile) sent nothing: "
                         "the file \"" +
                             platform::WideToUtf8(path) + "\" cannot be opened: ",
                         "No such file or directory");
}

// Only a regular file is read, and none waits for anything: what is not one
// counts as a file that cannot be opened, and nothing is sent.
struct UnreadableCase {
    const char* name;
    std::function<std::string(const std::filesystem::path& directory)> make;  // the path
    const char* why;          // as the trace line gives it
    const char* posixReason;  // the system's words after it, if any
};

class UnreadableFile : public InScratchDirectory,
                       public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFile, CountsAsOneThatCannotBeOpened) {
    const std::string path = GetParam().make(directory);
    HostedService service;
    testing::internal::CaptureStderr();
    ObservedTraceLines observed;
    {
        test_support::Watchdog watchdog("reading " + path, kHangGuard);
        service.ext->SetGameDataFromFile(WIDE("k"), platform::Utf8ToWide(path).c_str());
        service.DestroyObject();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to open file: " + path + "\n");
    EXPECT_EQ(service.server.RequestCount(), 0u);
    EXPECT_EQ(service.GeneratedTotal(), 0);
    const std::string start =
        "KestroveGameAPI: action 31 (SetGameDataFromFile) sent nothing: "
        "the file \"" +
        path + "\" " + GetParam().why;
    if (*GetParam().posixReason == '\0') {
        EXPECT_EQ(TraceLines(), std::vector<std::string>{start + ".\n"});
    } else {
        ExpectUnreadFileLine(TraceLines(), start + ": ", GetParam().posixReason);
    }
}

#ifdef _WIN32
// A directory does not open as a file at all there.
constexpr const char* kDirectoryReason = "cannot be opened";
constexpr const char* kEndlessDevice = "NUL";
#else
constexpr const char* kDirectoryReason = "is not a regular file";
constexpr const char* kEndlessDevice = "/dev/zero";
#endif

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableFile,
    testing::Values(
        // Would read as empty and overwrite the stored value with nothing.
        UnreadableCase{"Directory",
                       [](const std::filesystem::path& directory) {
                           std::filesystem::create_directory(directory / "a-directory");
                           return (directory / "a-directory").string();
                       },
                       kDirectoryReason, "Is a directory"},
#ifndef _WIN32
        // Would wait for a writer.
        UnreadableCase{"FifoWithoutWriter",
                       [](const std::filesystem::path& directory) {
                           const std::string path = (directory / "a-fifo").string();
                           EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
                           return path;
                       },
                       "is not a regular file", ""},
#endif
        // Would be read without end.
        UnreadableCase{"Device",
                       [](const std::filesystem::path&) { return std::string(kEndlessDevice); },
                       "is not a regular file", ""}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

#ifndef _WIN32
// Root opens any file whatever its mode; without these two capabilities in
// effect it opens files as their owner would. Threads started meanwhile (the
// request's) take the set they start with.
class WithoutReadOverride {
public:
    WithoutReadOverride() {
        if (syscall(SYS_capget, &header, saved) != 0) {
            return;
        }
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = syscall(SYS_capset, &header, lowered) == 0;
    }
    ~WithoutReadOverride() {
        if (lowered_) {
            syscall(SYS_capset, &header, saved);
        }
    }

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool lowered_ = false;
};
#endif

// A name without a folder is taken relative to the working directory, which
// is not always the folder the game's maker has in mind: the trace line names
// that folder, and the system's reason the file was not read.
struct RelativeNameCase {
    const char* name;
    std::function<void(const std::filesystem::path& directory)> make;
    const char* fileName;  // as the game gives it
    const char* why;
    const char* posixReason;
};

class UnreadFileNamedRelatively : public InScratchDirectory,
                                  public testing::WithParamInterface<RelativeNameCase> {};

TEST_P(UnreadFileNamedRelatively, TraceLineSaysWhereAndWhy) {
    GetParam().make(directory);
    HostedService service;
    testing::internal::CaptureStderr();
    ObservedTraceLines observed;
    {
#ifndef _WIN32
        WithoutReadOverride asItsOwnerWould;
#endif
        service.ext->SetPlayerDataFromFile(WIDE("k"),
                                           platform::Utf8ToWide(GetParam().fileName).c_str());
        service.DestroyObject();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to open file: "s + GetParam().fileName + "\n");
    EXPECT_EQ(service.server.RequestCount(), 0u);
    ExpectUnreadFileLine(TraceLines(),
                         "KestroveGameAPI: action 34 (SetPlayerDataFromFile) sent nothing: the "
                         "file \""s +
                             GetParam().fileName + "\" (relative to the folder \"" +
                             std::filesystem::current_path().string() + "\") " + GetParam().why +
                             ": ",
                         GetParam().posixReason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadFileNamedRelatively,
    testing::Values(RelativeNameCase{"MissingFile", [](const std::filesystem::path&) {}, "save.txt",
                                     "cannot be opened", "No such file or directory"},
                    RelativeNameCase{"FolderGivenAsTheFile",
                                     [](const std::filesystem::path& directory) {
                                         std::filesystem::create_directory(directory / "saves");
                                     },
                                     "saves", kDirectoryReason, "Is a directory"}
#ifndef _WIN32
                    ,
                    RelativeNameCase{"UnreadableFile",
                                     [](const std::filesystem::path& directory) {
                                         std::ofstream(directory / "locked.txt") << "secret";
                                         std::filesystem::permissions(directory / "locked.txt",
                                                                      std::filesystem::perms::none);
                                     },
                                     "locked.txt", "cannot be opened", "Permission denied"}
#endif
                    ),
    [](const testing::TestParamInfo<RelativeNameCase>& info) { return info.param.name; });

// Reading stops once nothing more could be sent: at the first zero byte, or
// past the limit, however long the file.
TEST_F(FileActions, AHugeFileIsReadOnlyAsFarAsItCouldBeSent) {
#ifdef _WIN32
    GTEST_SKIP() << "sparse files are POSIX's here";
#endif
    WriteHuge(directory / "zero-after-two.bin", "ab");
    WriteHuge(directory / "long.txt", std::string(600000, 'a'));
    HostedService service;
    ObservedTraceLines observed;
    {
        test_support::Watchdog watchdog("reading huge files", kHangGuard);
        service.ext->SetGameDataFromFile(WIDE("k"), PathOf("zero-after-two.bin").c_str());
        ASSERT_TRUE(service.AwaitCondition(24));
        service.ext->SetGameDataFromFile(WIDE("k"), PathOf("long.txt").c_str());
        service.DestroyObject();
    }
    ASSERT_EQ(service.server.RequestCount(), 1u);
    EXPECT_NE(service.UnsignedTarget(0).find("&data=ab"), std::string::npos)
        << service.UnsignedTarget(0);
    ASSERT_EQ(TraceLines().size(), 1u);
    EXPECT_NE(TraceLines()[0].find("holds more than the 500000 characters"), std::string::npos)
        << TraceLines()[0];
}

TEST_F(FileActions, SeveralActionsReadOneFileAtOnce) {
    Write("shared.txt", std::string(2000, 'x'));
    HostedService service;
    const WideString path = PathOf("shared.txt");
    service.ext->SetGameDataFromFile(WIDE("a"), path.c_str());
    service.ext->SetGameDataFromFile(WIDE("b"), path.c_str());
    service.ext->UpdateGameDataFromFile(WIDE("c"), path.c_str(), WIDE("op"));
    ASSERT_TRUE(service.AwaitCondition(24, 2));
    ASSERT_TRUE(service.AwaitCondition(25));
    const std::string data = "&data=" + std::string(2000, 'x');
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_TRUE(service.UnsignedTarget(n).ends_with(data)) << "request " << n;
    }
}

// --- Actions 30 and 33 ----------------------------------------------------------------

TEST(UnusedFileAction, WritesOnlyItsDebuggerNote) {
    HostedService service;
    ObservedTraceLines observed;
    testing::internal::CaptureStderr();
    service.ext->WriteUnusedFileActionNote(WIDE("a.txt"), nullptr);
    service.ext->WriteUnusedFileActionNote(nullptr, WIDE("whatever"));
    service.DestroyObject();
    const std::string written = testing::internal::GetCapturedStderr();

    EXPECT_EQ(TraceLines(),
              (std::vector<std::string>{"I dont wanna code this :D", "I dont wanna code this :D"}));
    EXPECT_EQ(written, "");
    EXPECT_EQ(service.server.RequestCount(), 0u);
    EXPECT_EQ(service.GeneratedTotal(), 0);
}

}  // namespace
}  // namespace services_test
