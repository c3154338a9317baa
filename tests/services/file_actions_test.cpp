// Actions that read files on their request thread: authentication from the
// credentials file (action 1) and data-store values from files (actions 30 to 35).
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/services/hosted_service.h"

namespace services_test {
namespace {

using namespace std::string_literals;

// A fresh directory per test; the credentials file is looked up in the
// working directory, so the test runs inside it.
class InScratchDirectory : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        directory = std::filesystem::temp_directory_path() /
                    ("ks-services-"s + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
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

// --- Action 1 ---------------------------------------------------------------------

using CredentialsAction = InScratchDirectory;

constexpr const char* kAuth = "/api/game/v1_2/users/auth/?game_id=g1";

TEST_F(CredentialsAction, WithoutFileBeforeAuthenticationSendsEmptyIdentity) {
    HostedService service;
    service.ext->AuthenticateFromFile();
    ASSERT_TRUE(service.AwaitCondition(0));
    EXPECT_EQ(service.UnsignedTarget(0), kAuth + "&username=&user_token="s);
    EXPECT_EQ(Utf8(service.ext->GetRequestTypeName()), "Auth");
}

TEST_F(CredentialsAction, WithoutFileSendsTheIdentityStoredBefore) {
    HostedService service;
    service.ext->Authenticate(WIDE("Ann Lee"), WIDE("t&k"));
    ASSERT_TRUE(service.AwaitCondition(0));
    service.ext->AuthenticateFromFile();
    ASSERT_TRUE(service.AwaitCondition(0, 2));
    EXPECT_EQ(service.UnsignedTarget(1), kAuth + "&username=Ann+Lee&user_token=t%26k"s);
}

TEST_F(CredentialsAction, StoresAndSendsLinesTwoAndThree) {
    Write(".ks-credentials", "my game\r\n John Smith \r\ntok&en\r\n");
    HostedService service;
    service.ext->AuthenticateFromFile();
    ASSERT_TRUE(service.AwaitCondition(0));
    EXPECT_EQ(service.UnsignedTarget(0), kAuth + "&username=+John+Smith+&user_token=tok%26en"s);
    EXPECT_EQ(Utf8(service.ext->GetUsername()), "+John+Smith+");
    EXPECT_EQ(Utf8(service.ext->GetUserToken()), "tok%26en");
}

TEST_F(CredentialsAction, EncodesEachByteOnItsOwn) {
    Write(".ks-credentials", "x\nJos\xE9\n\xC3\xA9t\xC3\xA9");
    HostedService service;
    service.ext->AuthenticateFromFile();
    ASSERT_TRUE(service.AwaitCondition(0));
    EXPECT_EQ(service.UnsignedTarget(0), kAuth + "&username=Jos%E9&user_token=%C3%A9t%C3%A9"s);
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
    EXPECT_EQ(service.UnsignedTarget(1), kAuth + "&username=Bob&user_token=a+b%26c"s);
    EXPECT_EQ(Utf8(service.ext->GetUserToken()), "a+b%26c");
}

TEST_F(CredentialsAction, LineAfterTheLastLineEndReadsAsEmpty) {
    Write(".ks-credentials", "x\n");
    HostedService service;
    service.ext->Authenticate(WIDE("Ann"), WIDE("a b"));
    ASSERT_TRUE(service.AwaitCondition(0));
    service.ext->AuthenticateFromFile();
    ASSERT_TRUE(service.AwaitCondition(0, 2));
    EXPECT_EQ(service.UnsignedTarget(1), kAuth + "&username=&user_token=a+b"s);
    EXPECT_EQ(Utf8(service.ext->GetUsername()), "");
}

TEST_F(CredentialsAction, EmptyFileKeepsBothValues) {
    Write(".ks-credentials", "");
    HostedService service;
    service.ext->Authenticate(WIDE("A+B"), WIDE("%"));
    ASSERT_TRUE(service.AwaitCondition(0));
    service.ext->AuthenticateFromFile();
    ASSERT_TRUE(service.AwaitCondition(0, 2));
    EXPECT_EQ(service.UnsignedTarget(1), kAuth + "&username=A%2BB&user_token=%25"s);
}

// --- Actions 31, 32, 34, 35 ---------------------------------------------------------

using FileActions = InScratchDirectory;

constexpr const char* kIds = "?game_id=g1&username=Ann&user_token=tok";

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
              "/api/game/v1_2/data-store/set/"s + kIds + "&key=k&data=one%0D%0Atwo%0D%0A");
}

TEST_F(FileActions, UpdatePlayerDataSendsIdentityKeyOperationData) {
    Write("value.txt", "v");
    HostedService service;
    service.ext->Authenticate(WIDE("Ann"), WIDE("tok"));
    ASSERT_TRUE(service.AwaitCondition(0));
    service.ext->UpdatePlayerDataFromFile(WIDE("k"), PathOf("value.txt").c_str(), WIDE(""));
    ASSERT_TRUE(service.AwaitCondition(28));
    EXPECT_EQ(service.UnsignedTarget(1),
              "/api/game/v1_2/data-store/update/"s + kIds + "&key=k&operation=&data=v");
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
    service.ext->SetGameDataFromFile(WIDE("k"), PathOf("amps.txt").c_str());
    service.DestroyObject();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(service.server.RequestCount(), 0u);
    EXPECT_EQ(service.GeneratedTotal(), 0);
}

TEST_F(FileActions, MissingFileWritesTheErrorLineOnly) {
    HostedService service;
    const WideString path = PathOf(
        "n\xC3\xA9"
        "ant.txt");
    testing::internal::CaptureStderr();
    service.ext->UpdatePlayerDataFromFile(WIDE("k"), path.c_str(), WIDE("op"));
    service.DestroyObject();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to open file: " + platform::WideToUtf8(path) + "\n");
    EXPECT_EQ(service.server.RequestCount(), 0u);
    EXPECT_EQ(service.GeneratedTotal(), 0);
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

std::mutex traceMutex;
std::vector<std::string> traceLines;

void ObserveTrace(int kind, const WideChar* first, const WideChar*) {
    if (kind != static_cast<int>(platform::Observed::TraceLine)) {
        return;
    }
    std::lock_guard lock(traceMutex);
    traceLines.push_back(Utf8(first));
}

TEST(UnusedFileAction, WritesOnlyItsDebuggerNote) {
    HostedService service;
    {
        std::lock_guard lock(traceMutex);
        traceLines.clear();
    }
    platform::SetObserver(&ObserveTrace);
    testing::internal::CaptureStderr();
    service.ext->WriteUnusedFileActionNote(WIDE("a.txt"), nullptr);
    service.ext->WriteUnusedFileActionNote(nullptr, WIDE("whatever"));
    service.DestroyObject();
    const std::string written = testing::internal::GetCapturedStderr();
    platform::SetObserver(nullptr);

    std::lock_guard lock(traceMutex);
    EXPECT_EQ(traceLines,
              (std::vector<std::string>{"I dont wanna code this :D", "I dont wanna code this :D"}));
    EXPECT_EQ(written, "");
    EXPECT_EQ(service.server.RequestCount(), 0u);
    EXPECT_EQ(service.GeneratedTotal(), 0);
}

}  // namespace
}  // namespace services_test
