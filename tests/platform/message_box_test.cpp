/*
 * Checks what message boxes and debug output send to an installed observer and to standard error.
 * The fixture installs Record, which copies each event into a global list, and removes it after
 * the test. CaptureStandardError wraps the call under test, so one test can compare the return
 * value, the written text and the observed event.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "platform/observation.h"

namespace {

struct Observation {
    int kind;
    WideString first, second;
};

std::mutex observedMutex;
std::vector<Observation> observed;

void Record(int kind, const WideChar* first, const WideChar* second) {
    // The strings are copied into the list here, so the checks do not depend on how long the
    // caller's pointers stay valid.
    std::lock_guard<std::mutex> lock(observedMutex);
    observed.push_back({kind, first, second});
}

// Runs `action` with standard error sent to a temporary file; returns what was
// written there.
std::string CaptureStandardError(const std::function<void()>& action) {
    // Text still buffered from earlier must go out before the switch, or it would land in the sink
    // and be taken for the action's output.
    std::fflush(stderr);
    std::FILE* sink = std::tmpfile();
    const int saved = dup(fileno(stderr));
    dup2(fileno(sink), fileno(stderr));
    action();
    // Flushed again before the old descriptor returns, so the action's buffered text still reaches
    // the sink.
    std::fflush(stderr);
    dup2(saved, fileno(stderr));
    close(saved);
    std::string written;
    std::rewind(sink);
    // An int holds every byte value as well as EOF; in a char, byte 0xFF could be mistaken for the
    // end.
    for (int c; (c = std::fgetc(sink)) != EOF;) {
        written.push_back(static_cast<char>(c));
    }
    std::fclose(sink);
    return written;
}

class ObserverTest : public testing::Test {
protected:
    void SetUp() override {
        // The list is global and outlives the fixture, so events of an earlier test must be
        // dropped.
        observed.clear();
        platform::SetObserver(&Record);
    }
    void TearDown() override { platform::SetObserver(nullptr); }
};

TEST_F(ObserverTest, MessageBoxIsObservedWrittenAsOneLineAndAnsweredWithOk) {
    int result = 0;
    const std::string written = CaptureStandardError([&] {
        result = platform::ShowMessageBox(nullptr, WIDE("Line one\nd\u00E9j\u00E0 vu"),
                                          WIDE("Oops - KestroveGameAPI"), 0x10);
    });
    EXPECT_EQ(result, 1);
    // The title comes first although it is passed after the text. The newline inside the text
    // stays, and one more ends the output.
    EXPECT_EQ(written, "box: Oops - KestroveGameAPI: Line one\nd\xC3\xA9j\xC3\xA0 vu\n");
    ASSERT_EQ(observed.size(), 1u);
    EXPECT_EQ(observed[0].kind, static_cast<int>(platform::Observed::MessageBox));
    EXPECT_EQ(observed[0].first, WIDE("Oops - KestroveGameAPI"));
    EXPECT_EQ(observed[0].second, WIDE("Line one\nd\u00E9j\u00E0 vu"));
}

TEST_F(ObserverTest, DebugOutputGoesToTheObserverOnly) {
    const std::string written =
        CaptureStandardError([] { platform::DebugOutput(WIDE("trace line\n")); });
    EXPECT_EQ(written, "");
    ASSERT_EQ(observed.size(), 1u);
    EXPECT_EQ(observed[0].kind, static_cast<int>(platform::Observed::TraceLine));
    EXPECT_EQ(observed[0].first, WIDE("trace line\n"));
    // Empty and not null: Record builds a string from this pointer, which a null would not allow.
    EXPECT_EQ(observed[0].second, WIDE(""));
}

TEST_F(ObserverTest, WithoutObserverDebugOutputGoesNowhere) {
    platform::SetObserver(nullptr);
    const std::string written =
        CaptureStandardError([] { platform::DebugOutput(WIDE("unheard\n")); });
    EXPECT_EQ(written, "");
    EXPECT_TRUE(observed.empty());
}

TEST(DebuggerTest, NoDebuggerUnderTheTestRunner) {
    // The tests never run traced; a wrong answer here would stop them with a
    // trap wherever an error box fails to format.
    EXPECT_FALSE(platform::IsDebuggerAttached());
}

}  // namespace
