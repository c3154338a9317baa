// A local build follows its local service: each request reads the service's
// address file as it is composed, so a service that moved while the game ran
// is found, and a request still signs with the base URL. A file it may not use
// is named in a trace line and the base URL serves. Each test has a state
// folder of its own (XDG_STATE_HOME), and a server for the base URL.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "extension/base_url.h"
#include "extension/extension.h"
#include "extension/local_service_destination.h"
#include "md5/md5.h"
#include "tests/extension/hosted_extension.h"
#include "tests/extension/trace_lines.h"
#include "tests/support/loopback_server.h"
#include "tests/support/private_user_state.h"

namespace {

using core_test::HostedExtension;

const WideChar* const kClock = WIDE("/api/game/v1_2/time/?game_id=1");

class FollowingTheLocalService : public ::testing::Test {
protected:
    void SetUp() override {
        SetServiceBaseUrl(builtFor.WideBaseUrl());
        SetDestinationLookup(&FollowLocalService);
        hosted.emplace();
    }
    void TearDown() override {
        hosted.reset();
        SetDestinationLookup(nullptr);
        SetServiceBaseUrl(WIDE("http://127.0.0.1:1"));
    }

    // Sends the clock's request; the trace lines it wrote.
    std::vector<std::string> SendClockRequest() {
        const core_test::TraceLines trace;
        hosted->ext->SendRequest(kClock, RequestType::Time, hosted->ext->Config());
        return trace.Written();
    }

    std::string FileName() const {
        const std::u8string name = userState.AddressFile(builtFor.Port()).u8string();
        return std::string(name.begin(), name.end());
    }

    test_support::PrivateUserState userState;
    test_support::LoopbackServer builtFor;  // the base URL's
    std::optional<HostedExtension> hosted;  // made for the base URL
};

TEST_F(FollowingTheLocalService, EachRequestGoesWhereTheFileSaysThenAndThere) {
    test_support::LoopbackServer moved;
    EXPECT_EQ(SendClockRequest(), std::vector<std::string>{});
    userState.WriteAddressFile(builtFor.Port(), moved.BaseUrl() + "\n");
    EXPECT_EQ(SendClockRequest(), std::vector<std::string>{});
    std::filesystem::remove(userState.AddressFile(builtFor.Port()));
    EXPECT_EQ(SendClockRequest(), std::vector<std::string>{});

    ASSERT_EQ(builtFor.RequestCount(), 2u);
    ASSERT_EQ(moved.RequestCount(), 1u);
    // Signed with the base URL, as the service that moved checks it.
    const std::string signedTarget =
        "/api/game/v1_2/time/?game_id=1&signature=" +
        kestrove::Md5Hex(builtFor.BaseUrl() + "/api/game/v1_2/time/?game_id=1");
    EXPECT_EQ(moved.Targets()[0], signedTarget);
    EXPECT_EQ(builtFor.Targets()[1], signedTarget);
}

// A stale file (its service ended without removing it) shows in the line that
// says why there was no answer.
TEST_F(FollowingTheLocalService, ANoAnswerLineNamesTheAddressFollowedAndTheFile) {
    userState.WriteAddressFile(builtFor.Port(), "http://127.0.0.1:1\n");
    EXPECT_EQ(SendClockRequest(),
              std::vector<std::string>{
                  "KestroveGameAPI: the Time request got no answer: could not connect to the "
                  "server (Connection) at http://127.0.0.1:1 (from the local service's address "
                  "file " +
                  FileName() + ")\n"});
    EXPECT_EQ(builtFor.RequestCount(), 0u);
}

struct RefusedFile {
    const char* name;
    std::string contents;  // written as the file; "" makes a folder of that name instead
    const char* why;
};

void PrintTo(const RefusedFile& file, std::ostream* out) {
    *out << file.name;
}

class RefusedAddressFile : public FollowingTheLocalService,
                           public testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedAddressFile, IsNamedAndTheBaseUrlServes) {
    const RefusedFile& file = GetParam();
    if (file.contents.empty()) {
        std::filesystem::create_directories(userState.AddressFile(builtFor.Port()));
    } else {
        userState.WriteAddressFile(builtFor.Port(), file.contents);
    }
    EXPECT_EQ(SendClockRequest(),
              std::vector<std::string>{"KestroveGameAPI: the local service's address file " +
                                       FileName() + " is ignored: " + file.why +
                                       "; requests go to " + builtFor.BaseUrl() + "\n"});
    EXPECT_EQ(builtFor.RequestCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedAddressFile,
    testing::Values(
        RefusedFile{"OtherMachine", "http://192.168.1.5:8080\n",
                    "its host 192.168.1.5 is not this machine's (127.x.y.z, [::1] or localhost)"},
        RefusedFile{"OtherScheme", "https://127.0.0.1:8443\n",
                    "its address is not of the module's scheme, http://"},
        RefusedFile{"Garbage", "\x01\xFF not an address at all",
                    "it does not hold one address such as http://127.0.0.1:8080"},
        RefusedFile{"Huge", std::string(1 << 20, '7'), "it holds more than 64 bytes"},
        RefusedFile{"Folder", "", "it is not a regular file"}),
    [](const testing::TestParamInfo<RefusedFile>& info) { return info.param.name; });

}  // namespace
