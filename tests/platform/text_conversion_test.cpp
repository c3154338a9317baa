/*
 * Checks conversion between UTF-8, UTF-16 units and Windows code page 1252. Tables of named cases
 * drive the UTF-8 decoder and the code page conversion, and each decoder case runs both through
 * the version returning a string and through the one filling a caller's buffer. The encoder is
 * checked by a round trip over the code points and by unpaired surrogates. Broken input is
 * expected to give replacement characters, or question marks in the code page, and not to fail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_conversion.h"

namespace {

const WideString kReplacement(1, WideChar(0xFFFD));

// Takes the units one at a time, so a case can hold a zero or an unpaired surrogate.
WideString Units(std::initializer_list<char16_t> units) {
    WideString text;
    for (char16_t unit : units) {
        text.push_back(static_cast<WideChar>(unit));
    }
    return text;
}

struct Utf8Case {
    const char* name;
    std::string utf8;
    WideString wide;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.name;
}

class Utf8ToWideTest : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToWideTest, Converts) {
    EXPECT_EQ(platform::Utf8ToWide(GetParam().utf8), GetParam().wide);
}

// The conversion into a caller's buffer gives the same text when it fits,
// and nothing when the buffer is one unit short.
TEST_P(Utf8ToWideTest, ConvertsIntoABufferThatFits) {
    const WideString& wide = GetParam().wide;
    // One unit more than the capacity passed below. The last one keeps 0x2A unless the conversion
    // writes past its limit, and an empty case still has valid storage.
    std::vector<WideChar> buffer(wide.size() + 1, 0x2A);
    const std::optional<std::size_t> units =
        platform::Utf8ToWideInto(GetParam().utf8, buffer.data(), wide.size());
    ASSERT_TRUE(units.has_value());
    EXPECT_EQ(WideString(buffer.data(), *units), wide);
    EXPECT_EQ(buffer[wide.size()], 0x2A);
    // For an empty text, size() - 1 would wrap round to a huge capacity, so the short-buffer check
    // is left out.
    if (!wide.empty()) {
        EXPECT_FALSE(
            platform::Utf8ToWideInto(GetParam().utf8, buffer.data(), wide.size() - 1).has_value());
    }
}

// The embedded zero needs the explicit length 3, since a string built from the literal alone would
// end after "a". For broken input, F0 9F C3 A9 gives one replacement for the cut-off F0 9F, and C3
// A9 then decodes to E9. E0 80 AF gives three, because 80 cannot follow E0 and neither 80 nor AF
// can start a sequence. The last argument turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToWideTest,
    testing::Values(Utf8Case{"Empty", "", WideString()},
                    Utf8Case{"Ascii", "Game ID", WIDE("Game ID")},
                    Utf8Case{"EmbeddedZero", std::string("a\0b", 3), Units({'a', 0, 'b'})},
                    Utf8Case{"TwoBytes", "caf\xC3\xA9", Units({'c', 'a', 'f', 0xE9})},
                    Utf8Case{"ThreeBytes", "\xE4\xB8\x80", Units({0x4E00})},
                    Utf8Case{"SurrogatePair", "\xF0\x9F\x98\x80", Units({0xD83D, 0xDE00})},
                    Utf8Case{"HighestCodePoint", "\xF4\x8F\xBF\xBF", Units({0xDBFF, 0xDFFF})},
                    // One replacement per broken sequence, and the byte that broke it
                    // starts the next one.
                    Utf8Case{"StrayContinuation", "a\x80z", Units({'a', 0xFFFD, 'z'})},
                    Utf8Case{"InvalidLead", "\xFF\xFE", Units({0xFFFD, 0xFFFD})},
                    Utf8Case{"TruncatedAtEnd", "a\xE4\xB8", Units({'a', 0xFFFD})},
                    Utf8Case{"TruncatedBeforeAscii", "\xE4\xB8x", Units({0xFFFD, 'x'})},
                    Utf8Case{"TruncatedBeforeLead", "\xF0\x9F\xC3\xA9", Units({0xFFFD, 0xE9})},
                    Utf8Case{"Overlong", "\xC0\xAF", Units({0xFFFD, 0xFFFD})},
                    Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", Units({0xFFFD, 0xFFFD, 0xFFFD})},
                    Utf8Case{"EncodedSurrogate", "\xED\xA0\x80", Units({0xFFFD, 0xFFFD, 0xFFFD})},
                    Utf8Case{"AboveUnicode", "\xF4\x90\x80\x80",
                             Units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

TEST(WideToUtf8Test, EncodesEveryCodePointSoThatItReadsBack) {
    for (char32_t codePoint = 1; codePoint <= 0x10FFFF; ++codePoint) {
        // Surrogates are halves of a UTF-16 pair and not characters, so they have no UTF-8 form to
        // read back.
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            continue;
        }
        WideString wide;
        if (codePoint < 0x10000) {
            wide.push_back(static_cast<WideChar>(codePoint));
        } else {
            // Above 0xFFFF the value less 0x10000 has 20 bits, ten for each half. For U+1F600 that
            // is 0xF600: the upper bits 0x3D give 0xD83D and the lower bits 0x200 give 0xDE00.
            wide.push_back(static_cast<WideChar>(0xD800 + ((codePoint - 0x10000) >> 10)));
            wide.push_back(static_cast<WideChar>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        }
        const std::string utf8 = platform::WideToUtf8(wide);
        // One byte carries 7 bits, two carry 11, three carry 16 and four the rest, so the length
        // changes at 0x80, 0x800 and 0x10000.
        const std::size_t expectedBytes = codePoint < 0x80      ? 1
                                          : codePoint < 0x800   ? 2
                                          : codePoint < 0x10000 ? 3
                                                                : 4;
        // ASSERT and not EXPECT: a fault common to many code points would otherwise be reported up
        // to a million times.
        ASSERT_EQ(utf8.size(), expectedBytes)
            << "U+" << std::hex << static_cast<std::uint32_t>(codePoint);
        ASSERT_EQ(platform::Utf8ToWide(utf8), wide)
            << "U+" << std::hex << static_cast<std::uint32_t>(codePoint);
    }
}

TEST(WideToUtf8Test, LoneSurrogatesBecomeReplacementCharacters) {
    // The literal is split because a hex escape takes all the hex digits that follow, and "b"
    // would be read as part of \xBD.
    EXPECT_EQ(platform::WideToUtf8(Units({'a', 0xD800, 'b'})),
              "a\xEF\xBF\xBD"
              "b");
    // A low half before a high half is no pair, so each becomes its own replacement.
    EXPECT_EQ(platform::WideToUtf8(Units({0xDE00, 0xD83D})), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(platform::WideToUtf8(Units({'x', 0xD83D})), "x\xEF\xBF\xBD");
}

struct AnsiCase {
    const char* name;
    WideString wide;
    std::string ansi;
    // False as soon as one unit had to be written as a question mark.
    bool lossless;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const AnsiCase& c, std::ostream* os) {
    *os << c.name;
}

class WideToAnsiTest : public testing::TestWithParam<AnsiCase> {};

TEST_P(WideToAnsiTest, ConvertsToWindows1252) {
    bool lossless = !GetParam().lossless;  // the conversion must set it either way
    EXPECT_EQ(platform::WideToAnsi(GetParam().wide, &lossless), GetParam().ansi);
    EXPECT_EQ(lossless, GetParam().lossless);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WideToAnsiTest,
    testing::Values(AnsiCase{"Empty", WideString(), "", true},
                    AnsiCase{"Ascii", WIDE("key=value&x"), "key=value&x", true},
                    AnsiCase{"Latin1", Units({0xE9, 0xA0, 0xFF}), "\xE9\xA0\xFF", true},
                    AnsiCase{"Euro", Units({0x20AC}), "\x80", true},
                    AnsiCase{"Cp1252Specials", Units({0x0160, 0x2122, 0x0178, 0x201C}),
                             "\x8A\x99\x9F\x93", true},
                    // The C1 controls have no place in the code page, not even
                    // at their own byte values.
                    AnsiCase{"UnassignedByte", Units({'a', 0x0081}), "a?", false},
                    AnsiCase{"ControlWithCp1252Byte", Units({0x0080}), "?", false},
                    AnsiCase{"Cjk", Units({0x4E00}), "?", false},
                    AnsiCase{"SurrogatePairPerUnit", Units({'<', 0xD83D, 0xDE00, '>'}),
                             "<?"
                             "?>",
                             false}),
    [](const testing::TestParamInfo<AnsiCase>& info) { return info.param.name; });

TEST(WideToAnsiTest, FlagIsOptional) {
    // Passing null for the flag still converts and substitutes.
    EXPECT_EQ(platform::WideToAnsi(Units({0x4E00, 'a'}), nullptr), "?a");
}

}  // namespace
