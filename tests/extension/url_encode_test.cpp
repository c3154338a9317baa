/*
 * Pins down the two encoders: UrlEncode takes wide text and escapes its UTF-8 bytes, while
 * UrlEncodeBytes takes bytes as they are. Both share the ASCII rules and stop at a NUL. Expected
 * escapes come either from Escape or from literals written out by hand.
 */
#include "extension/url_encode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/extension/hosted_extension.h"

namespace {

using core_test::Utf8;

// The buffer fits a percent sign, two digits and the terminator, so the value must not exceed
// 0xFF; 0x0A gives "%0A".
std::string Escape(unsigned byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%%%02X", byte);
    return text;
}

// Every code from 0x01 to 0x7F: letters, digits and these stay; a blank is a
// plus sign; everything else is escaped.
TEST(UrlEncode, AsciiRuleTable) {
    const std::string kept =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789\"-.<>\\^_`{|}~";
    // Starts at 1 because a NUL ends the text instead of being escaped.
    for (unsigned c = 0x01; c <= 0x7F; ++c) {
        const WideString input(1, static_cast<WideChar>(c));
        std::string expected;
        if (c == ' ') {
            expected = "+";
        } else if (kept.find(static_cast<char>(c)) != std::string::npos) {
            expected = std::string(1, static_cast<char>(c));
        } else {
            expected = Escape(c);
        }
        EXPECT_EQ(Utf8(UrlEncode(input)), expected) << "code " << c;
    }
}

struct Case {
    const char* name;
    WideString input;
    std::string expected;
};

TEST(UrlEncode, Texts) {
    const Case cases[] = {
        {"empty", WIDE(""), ""},
        {"reserved in order", WIDE(":/?#[]@!$&'()*+,;=%"),
         "%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%25"},
        {"blank and plus", WIDE("a b+c"), "a+b%2Bc"},
        {"controls", WIDE("\t\n\x7F"), "%09%0A%7F"},
        {"e acute", WIDE("Jos\u00E9"), "Jos%C3%A9"},
        {"CJK", WIDE("\u4E00"), "%E4%B8%80"},
        {"emoji (a surrogate pair)", WIDE("\U0001F600"), "%F0%9F%98%80"},
        {"two-byte bounds", WIDE("\u0080\u07FF"), "%C2%80%DF%BF"},
        {"three-byte bounds", WIDE("\u0800\uFFFF"), "%E0%A0%80%EF%BF%BF"},
        {"NUL in the middle", WideString(WIDE("ab\0cd"), 5), "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(UrlEncode(c.input)), c.expected) << c.name;
}

// A surrogate without its partner becomes U+FFFD, which is EF BF BD in UTF-8. In the last input
// the first high surrogate is followed by another high one and is replaced alone; the second still
// pairs with 0xDE00 to give U+1F600, so a failed pairing must not consume the unit after it.
TEST(UrlEncode, LoneSurrogatesCountAsReplacementCharacter) {
    const WideChar highThenLetter[] = {0xD83D, 'a', 0};
    const WideChar lowAlone[] = {0xDE00, 0};
    const WideChar highAtEnd[] = {'x', 0xD83D, 0};
    const WideChar twoHighs[] = {0xD83D, 0xD83D, 0xDE00, 0};
    EXPECT_EQ(Utf8(UrlEncode(highThenLetter)), "%EF%BF%BDa");
    EXPECT_EQ(Utf8(UrlEncode(lowAlone)), "%EF%BF%BD");
    EXPECT_EQ(Utf8(UrlEncode(highAtEnd)), "x%EF%BF%BD");
    EXPECT_EQ(Utf8(UrlEncode(twoHighs)), "%EF%BF%BD%F0%9F%98%80");
}

// No decoding takes place here: 0xE9 alone gives "%E9", where the text encoder turns the same
// character into "%C3%A9".
TEST(UrlEncodeBytes, HighBytesAreEscapedOneByOne) {
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string input(1, static_cast<char>(byte));
        EXPECT_EQ(Utf8(UrlEncodeBytes(input)), Escape(byte)) << "byte " << byte;
    }
}

TEST(UrlEncodeBytes, AsciiFollowsTheTextRules) {
    EXPECT_EQ(Utf8(UrlEncodeBytes("a b+c/d~")), "a+b%2Bc%2Fd~");
    EXPECT_EQ(Utf8(UrlEncodeBytes("Jos\xC3\xA9")), "Jos%C3%A9");
    EXPECT_EQ(Utf8(UrlEncodeBytes(std::string("ab\0cd", 5))), "ab");
    EXPECT_EQ(Utf8(UrlEncodeBytes("\r\n")), "%0D%0A");
}

}  // namespace
