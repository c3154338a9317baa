/*
 * Checks the message box that ErrorBox builds: the caption is the given title followed by the
 * object's name, and the text is formatted printf-style from UTF-8 arguments. A result of 1 goes
 * with a box showing the caller's text, a result of 2 with a box showing a fixed failure text.
 * ObservedOutput captures the boxes, so each test creates it before the call. The handler for
 * invalid CRT parameters is checked the same way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "observed_output.h"
#include "sdk/diagnostics.h"

namespace {

using testing_support::ObservedBox;
using testing_support::ObservedOutput;

const char kFormatFailure[] = "Failed to format a message box. Contact extension developer.";

TEST(ErrorBoxTest, CaptionCarriesTheObjectsName) {
    ObservedOutput output;
    const int result = Edif::ErrorBox("Couldn't find JSON", "Tried %d places for %s.", 6,
                                      "KestroveGameAPI.EN.json");
    EXPECT_EQ(result, 1);
    const std::vector<ObservedBox> boxes = output.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Couldn't find JSON - KestroveGameAPI");
    EXPECT_EQ(boxes[0].text, "Tried 6 places for KestroveGameAPI.EN.json.");
}

TEST(ErrorBoxTest, TitleAndArgumentsAreUtf8) {
    ObservedOutput output;
    // The text mixes a three-byte and a four-byte character, the latter a surrogate pair where
    // wide characters have 16 bits, and both must survive the conversions.
    Edif::ErrorBox("Caf\xC3\xA9", "%s", "\xE4\xB8\x80 \xF0\x9F\x98\x80");
    const std::vector<ObservedBox> boxes = output.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Caf\xC3\xA9 - KestroveGameAPI");
    EXPECT_EQ(boxes[0].text, "\xE4\xB8\x80 \xF0\x9F\x98\x80");
}

struct LengthCase {
    const char* name;
    std::string text;
    bool shown;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

class ErrorBoxLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(ErrorBoxLengthTest, TextMustFitTheBox) {
    ObservedOutput output;
    const int result = Edif::ErrorBox("Too long", "%s", GetParam().text.c_str());
    const std::vector<ObservedBox> boxes = output.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Too long - KestroveGameAPI");
    // A text that does not fit is replaced as a whole, not cut as a long log line is; the caption
    // stays the caller's.
    if (GetParam().shown) {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(boxes[0].text, GetParam().text);
    } else {
        EXPECT_EQ(result, 2);
        EXPECT_EQ(boxes[0].text, kFormatFailure);
    }
}

// Repeats a multi-byte unit, which the std::string count constructor cannot do because it repeats
// a single char.
std::string Repeated(const std::string& unit, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += unit;
    }
    return text;
}

// The limit lies between 4095 and 4096 wide characters, whatever their size in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorBoxLengthTest,
    testing::Values(LengthCase{"Longest", std::string(4095, 'm'), true},
                    LengthCase{"OneTooLong", std::string(4096, 'm'), false},
                    LengthCase{"MuchTooLong", std::string(20000, 'm'), false},
                    // Counted in wide characters: 8190 bytes that make 4095.
                    LengthCase{"LongestInTwoByteCharacters", Repeated("\xC3\xA9", 4095), true},
                    LengthCase{"Empty", "", false}),
    [](const testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

TEST(InvalidParameterHandlerTest, WarnsAndShowsTheBoxThenReturns) {
    ObservedOutput output;
    // Null and zero arguments are what a release CRT passes to its invalid parameter handler. That
    // the checks below run shows that the call returned.
    DarkEdif_Invalid_Parameter(nullptr, nullptr, nullptr, 0, 0);
    const std::vector<WideString> expectedLines = {
        WIDE("CRT invalid parameter crash - since it's not Debug, no trace information.")};
    EXPECT_EQ(output.TraceLines(), expectedLines);
    const std::vector<ObservedBox> boxes = output.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Invalid parameter crash! - KestroveGameAPI");
    EXPECT_EQ(boxes[0].text,
              "Intercepted a crash from invalid parameter in a CRT function.\nIf you're a Fusion "
              "extension developer, attach a debugger now for information.\nOtherwise, the "
              "program will attempt to continue.");
}

}  // namespace
