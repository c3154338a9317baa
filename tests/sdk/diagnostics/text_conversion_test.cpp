/*
 * Checks the framework's conversions between UTF-8, wide and ANSI text, including the flag that
 * reports lost characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "sdk/diagnostics.h"

namespace {

TEST(FrameworkTextTest, CharacterOutsideTheAnsiCodePageIsLossy) {
    // Starts at the opposite of the expected value, so the conversion has to write it.
    bool lossless = true;
    EXPECT_EQ(Edif::WideToAnsi(Edif::Utf8ToWide("score \xE4\xB8\x80"), &lossless), "score ?");
    EXPECT_FALSE(lossless);
}

TEST(FrameworkTextTest, EmptyTextIsLossless) {
    bool lossless = false;
    EXPECT_EQ(Edif::WideToAnsi(WideStringView(), &lossless), "");
    EXPECT_TRUE(lossless);
    EXPECT_TRUE(Edif::Utf8ToWide("").empty());
}

TEST(FrameworkTextTest, Utf8RoundTripsThroughWide) {
    const std::string text = "Caf\xC3\xA9 \xF0\x9F\x98\x80";
    EXPECT_EQ(Edif::WideToUtf8(Edif::Utf8ToWide(text)), text);
}

}  // namespace
