/*
 * Pins down what a logged line looks like when it reaches the platform's observer: its length
 * limit, where it is cut, which line ending survives and that concurrent writers do not mix. Each
 * test creates an ObservedOutput before logging, because its constructor clears the captured lines
 * and installs the observer, and reads the lines back afterwards. DebugLog takes a printf-style
 * format and TraceLine a list of pieces, and both are held to the same limit and marker.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "observed_output.h"
#include "platform/text_conversion.h"
#include "sdk/diagnostics.h"

namespace {

using testing_support::ObservedOutput;

const std::string kMarker = "... [truncated]";

// Logs `text` through `format` (which must hold one %s) and returns the one line written.
std::string LogOne(const char* format, const std::string& text) {
    ObservedOutput output;
    Edif::DebugLog(Edif::kLogTrace, format, text.c_str());
    const std::vector<WideString> lines = output.TraceLines();
    // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and does not
    // compile in a function that returns a string.
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? std::string() : platform::WideToUtf8(lines[0]);
}

struct TruncationCase {
    const char* name;
    const char* format;
    std::size_t textLength;
    std::string expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TruncationCase& c, std::ostream* os) {
    *os << c.name;
}

class DebugLogTruncationTest : public testing::TestWithParam<TruncationCase> {};

TEST_P(DebugLogTruncationTest, CutsLongLinesKeepingTheFormatsEnding) {
    const std::string line = LogOne(GetParam().format, std::string(GetParam().textLength, 'x'));
    EXPECT_EQ(line.size(), GetParam().expected.size());
    EXPECT_EQ(line, GetParam().expected);
}

// A line holds at most 2047 wide characters. A longer one keeps 2030 characters, then the 15 of
// the marker, then the format's ending: 2030 + 15 + 2 = 2047 with \r\n. The same 2030 stay with a
// shorter ending or none, so 2046 characters and \n pass whole while 2047 and \n drop to 2030.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebugLogTruncationTest,
    testing::Values(
        TruncationCase{"LineFeed", "%s\n", 2999, std::string(2030, 'x') + kMarker + "\n"},
        TruncationCase{"CarriageReturnLineFeed", "%s\r\n", 2998,
                       std::string(2030, 'x') + kMarker + "\r\n"},
        TruncationCase{"NoLineEnding", "%s", 3000, std::string(2030, 'x') + kMarker},
        TruncationCase{"FitsExactly", "%s\n", 2046, std::string(2046, 'x') + "\n"},
        TruncationCase{"OneTooMany", "%s\n", 2047, std::string(2030, 'x') + kMarker + "\n"}),
    [](const testing::TestParamInfo<TruncationCase>& info) { return info.param.name; });

TEST(DebugLogTest, TheFormatsEndingCountsNotTheTexts) {
    const std::string text = std::string(2999, 'x') + "\n";
    // The line feed sits in the argument, so it is cut off with the rest of the text and the line
    // ends in the marker.
    EXPECT_EQ(LogOne("%s", text), std::string(2030, 'x') + kMarker);
}

TEST(DebugLogTest, LimitIsInWideCharactersNotBytes) {
    // 2047 characters of two UTF-8 bytes each fill the buffer without a cut.
    std::string text;
    for (int i = 0; i < 2047; ++i) {
        text += "\xC3\xA9";
    }
    EXPECT_EQ(LogOne("%s", text), text);
}

TEST(DebugLogTest, ACutLineOfWideCharactersKeepsWholeCharacters) {
    // Three UTF-8 bytes to a character: the cut falls between characters.
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += "\xE4\xB8\x80";
    }
    EXPECT_EQ(LogOne("%s\n", text), text.substr(0, 3 * 2030) + kMarker + "\n");
}

TEST(TraceLineTest, WritesItsPiecesAsOneLine) {
    ObservedOutput output;
    // The last number does not fit in 32 bits, so a piece narrowed to int would show.
    Edif::TraceLine({"KestroveGameAPI Condition ID ", 7, " end on event ", -12, ", returning ",
                     9876543210LL, " (TRUE).\n"});
    const std::vector<WideString> expected = {
        WIDE("KestroveGameAPI Condition ID 7 end on event -12, returning 9876543210 (TRUE).\n")};
    EXPECT_EQ(output.TraceLines(), expected);
}

TEST(TraceLineTest, CutsALongLineAsDebugLogDoes) {
    const std::string text(3000, 'x');
    ObservedOutput output;
    Edif::TraceLine({text.c_str(), "\n"});
    const std::vector<WideString> lines = output.TraceLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(platform::WideToUtf8(lines[0]), std::string(2030, 'x') + kMarker + "\n");
}

TEST(DebugLogTest, ShortLinesPassUnchanged) {
    ObservedOutput output;
    Edif::DebugLog(Edif::kLogTrace, "KestroveGameAPI Action ID %i start.\n", 3);
    Edif::DebugLog(Edif::kLogWarning, "plain");
    const std::vector<WideString> expected = {WIDE("KestroveGameAPI Action ID 3 start.\n"),
                                              WIDE("plain")};
    EXPECT_EQ(output.TraceLines(), expected);
}

TEST(DebugLogTest, LinesFromManyThreadsAreNeverTorn) {
    ObservedOutput output;
    constexpr int kThreads = 4;
    constexpr int kLinesPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Bodies run from 1500 to 1800 characters, which with the line feed stays below the limit,
        // so no line is cut.
        threads.emplace_back([t] {
            // Long lines, each of one letter only, so a line overwritten by
            // another thread's while it was being read shows mixed letters.
            const std::string body(1500 + 100 * t, static_cast<char>('a' + t));
            for (int i = 0; i < kLinesPerThread; ++i) {
                Edif::DebugLog(Edif::kLogTrace, "%s\n", body.c_str());
            }
        });
    }
    // The threads have to finish before the lines are counted. Their order is left open, so the
    // lines are sorted by letter below.
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::vector<WideString> lines = output.TraceLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLinesPerThread));
    int perThread[kThreads] = {};
    for (const WideString& line : lines) {
        ASSERT_GE(line.size(), 2u);
        const int t = line[0] - 'a';
        // Guards the index into perThread, since a foreign first character would reach outside the
        // array.
        ASSERT_TRUE(t >= 0 && t < kThreads);
        ASSERT_EQ(line, WideString(1500 + 100 * t, line[0]) + WIDE("\n"));
        ++perThread[t];
    }
    for (int count : perThread) {
        EXPECT_EQ(count, kLinesPerThread);
    }
}

}  // namespace
