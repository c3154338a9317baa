/*
 * Follows platform events to one of two receivers: a function the executable exports, or an
 * observer installed at run time. Each receiver appends to its own list under a shared mutex, and
 * the test compares both lists at the end.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/observation.h"

namespace {
std::mutex seenMutex;
std::vector<std::pair<int, WideString>> seenByHost, seenByTest;
}  // namespace

// What the stand-in runtime exports for the module to find.
extern "C" __attribute__((visibility("default"))) void KestroveHostObserve(
    int kind, const WideChar* first, const WideChar* /*second*/) {
    std::lock_guard<std::mutex> lock(seenMutex);
    seenByHost.emplace_back(kind, first);
}

namespace {

void TestObserver(int kind, const WideChar* first, const WideChar* /*second*/) {
    std::lock_guard<std::mutex> lock(seenMutex);
    seenByTest.emplace_back(kind, first);
}

TEST(HostObserverTest, TheExecutablesExportIsFoundAndAnInstalledObserverWins) {
    // The order matters: nothing is installed for the first event, the second falls between the
    // two SetObserver calls, and passing null hands the third back to the export.
    platform::DebugOutput(WIDE("to the host\n"));
    platform::SetObserver(&TestObserver);
    platform::DebugOutput(WIDE("to the test\n"));
    platform::SetObserver(nullptr);
    platform::ShowMessageBox(nullptr, WIDE("text"), WIDE("back to the host"), 0x10);

    // Kind 0 is a trace line and kind 1 a message box, whose first string is its title, not its
    // text.
    const std::vector<std::pair<int, WideString>> expectedHost = {{0, WIDE("to the host\n")},
                                                                  {1, WIDE("back to the host")}};
    const std::vector<std::pair<int, WideString>> expectedTest = {{0, WIDE("to the test\n")}};
    EXPECT_EQ(seenByHost, expectedHost);
    EXPECT_EQ(seenByTest, expectedTest);
}

}  // namespace
