/*
 * Checks the JSON reader: which texts it accepts, the message and position for those it refuses,
 * the limits it enforces and what its values answer. A text starts with a marker line, which
 * ParseAfterMarker puts in front so that tests can write just the body, while ParseRaw takes the
 * whole text and turns the result into an Outcome. Tests of accepted content keep the root from
 * document_test::ParseBody instead, because the values they look at are reached through it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "sdk/document/json_document.h"
#include "tests/sdk/document/observed_boxes.h"

namespace {

using document_test::kMarker;
using Edif::json::Kind;
using Edif::json::ParseDocument;

// The message is empty when parsed is true, and otherwise holds the reader's text.
struct Outcome {
    bool parsed = false;
    std::string message;
};

// The root is dropped and the message copied out on return, so this suits tests that ask only
// whether and why a text was refused.
Outcome ParseRaw(std::string_view document) {
    char error[Edif::json::kErrorBufferSize];
    std::memset(error, 'x', sizeof error);  // a stale message must not survive
    auto root = ParseDocument(document.data(), document.size(), error);
    Outcome outcome{root != nullptr, root != nullptr ? std::string() : std::string(error)};
    if (root != nullptr) {
        EXPECT_STREQ(error, "") << "a parse that succeeds leaves no message";
    }
    return outcome;
}

Outcome ParseAfterMarker(std::string_view body) {
    return ParseRaw(std::string(kMarker) + std::string(body));
}

// The body is a std::string and not a char pointer so that a case can hold a zero byte, as the one
// built with an explicit length of 5 does.
struct MessageCase {
    const char* name;
    std::string body;
    std::string message;
};

void PrintTo(const MessageCase& c, std::ostream* out) {
    *out << c.name;
}

class ReaderMessages : public testing::TestWithParam<MessageCase> {};

// Where the position points depends on the fault. A bad character is located itself: in {"a":@}
// the @ is char 6. A string that never ends is located at its opening quote, so {"a":"abc also
// gives char 6, although the text runs on to char 9.
TEST_P(ReaderMessages, ReportsTheFaultWithItsPosition) {
    const MessageCase& c = GetParam();
    const Outcome outcome = ParseAfterMarker(c.body);
    EXPECT_FALSE(outcome.parsed);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_LE(outcome.message.size(), 127u);
}

// Positions: line 1 is the line after the marker; characters count from 1 at
// the start of the line, one per UTF-8 character.
INSTANTIATE_TEST_SUITE_P(
    EveryMessage, ReaderMessages,
    testing::Values(
        MessageCase{"CannotBeginValue", R"({"a":@})",
                    "Line 1, char 6: Unexpected @ when seeking value"},
        MessageCase{"EndWhileSeekingValue", "[1,",
                    "Line 1, char 4: Unexpected \\0 when seeking value"},
        MessageCase{"MinusWithoutDigits", "[-x]",
                    "Line 1, char 3: Unexpected x when seeking value"},
        MessageCase{"UnknownWord", R"({"a":tru})", "Line 1, char 6: Unknown value"},
        MessageCase{"WordTooLong", "[truex]", "Line 1, char 2: Unknown value"},
        MessageCase{"LeadingZero", R"({"a":01})", "Line 1, char 6: Unexpected `0` before `1`"},
        MessageCase{"NegativeLeadingZero", "[-00]", "Line 1, char 3: Unexpected `0` before `0`"},
        MessageCase{"FractionWithoutInteger", R"({"a":-.5})",
                    "Line 1, char 7: Expected digit before `.`"},
        MessageCase{"BareFraction", "[.5]", "Line 1, char 2: Expected digit before `.`"},
        MessageCase{"PointWithoutDigits", R"({"a":1.})",
                    "Line 1, char 8: Expected digit after `.`"},
        MessageCase{"ExponentWithoutDigits", R"({"a":1e})",
                    "Line 1, char 8: Expected digit after `e`"},
        MessageCase{"SignedExponentWithoutDigits", "[2E+]",
                    "Line 1, char 5: Expected digit after `e`"},
        MessageCase{"EndInString", R"({"a":"abc)", "Unexpected EOF in string (at line 1, char 6)"},
        MessageCase{"EndInEscape", "[\"ab\\", "Unexpected EOF in string (at line 1, char 2)"},
        MessageCase{"EndInUnicodeEscape", "[\"\\u12",
                    "Unexpected EOF in string (at line 1, char 2)"},
        MessageCase{"BadHexDigit", R"({"a":"\u12G4"})",
                    "Invalid character value `G` (at line 1, char 11)"},
        MessageCase{"MissingComma", "[1 2]", "Line 1, char 4: Expected , before 2"},
        MessageCase{"EndInArray", "[1", "Line 1, char 3: Expected , before \\0"},
        MessageCase{"MissingColon", R"({"a" 1})", "Line 1, char 6: Expected : before 1"},
        MessageCase{"EndBeforeColon", R"({"a")", "Line 1, char 5: Expected : before \\0"},
        MessageCase{"MemberWithoutComma", R"({"a":1 "b":2})",
                    "Line 1, char 8: Expected , before \""},
        MessageCase{"StrayCharacterInObject", "{x}", "Line 1, char 2: Unexpected `x` in object"},
        MessageCase{"StrayCharacterAfterMember", R"({"a":1 x})",
                    "Line 1, char 8: Unexpected `x` in object"},
        MessageCase{"BracketInObject", R"({"a":1])", "Line 1, char 7: Unexpected `]` in object"},
        MessageCase{"EndInObject", R"({"a":1)", "Line 1, char 7: Unexpected `\\0` in object"},
        MessageCase{"EndAfterBrace", "{   ", "Line 1, char 5: Unexpected `\\0` in object"},
        MessageCase{"BracketAsRoot", "  ]", "Line 1, char 3: Unexpected ]"},
        MessageCase{"BracketAsMemberValue", R"({"a":]})", "Line 1, char 6: Unexpected ]"},
        MessageCase{"TrailingGarbage", "{} x", "Line 1, char 4: Trailing garbage: `x`"},
        MessageCase{"TwoRoots", "{}{}", "Line 1, char 3: Trailing garbage: `{`"},
        MessageCase{"LaterLine", "{\n  \"a\": @\n}",
                    "Line 2, char 8: Unexpected @ when seeking value"},
        MessageCase{"CarriageReturnIsOnTheLine", "{\r\n\r@}",
                    "Line 2, char 2: Unexpected `@` in object"},
        MessageCase{"MultiByteCharactersCountOnce", "{\"\xC3\xA9\xE2\x82\xAC\":@}",
                    "Line 1, char 7: Unexpected @ when seeking value"},
        MessageCase{"NothingAfterMarker", "  ",
                    "Line 1, char 3: Unexpected \\0 when seeking value"},
        MessageCase{"ZeroByteInText", std::string("[1,\0]", 5),
                    "Line 1, char 4: Unexpected \\0 when seeking value"}));

// Each bracket opens one level, so 512 are accepted and the 513th is refused at char 513. The
// reader never gets as far as the missing closing brackets.
TEST(ReaderLimits, HundredThousandNestedArraysEndInTheOverflowMessage) {
    const std::string body(100000, '[');
    const Outcome outcome = ParseAfterMarker(body);
    EXPECT_FALSE(outcome.parsed);
    EXPECT_EQ(outcome.message, "Line 1, char 513: Too long (caught overflow)");
}

TEST(ReaderLimits, NestingUpToTheLimitParses) {
    EXPECT_TRUE(ParseAfterMarker(std::string(512, '[') + std::string(512, ']')).parsed);
    std::string mixed;
    // Objects and arrays share one depth: 511 objects with an array inside make 512 levels.
    for (int i = 0; i < 511; ++i) {
        mixed += "{\"a\":";
    }
    mixed += "[]" + std::string(511, '}');
    EXPECT_TRUE(ParseAfterMarker(mixed).parsed);
    // These brackets are balanced, so depth alone is at fault.
    EXPECT_EQ(ParseAfterMarker(std::string(513, '[') + std::string(513, ']')).message,
              "Line 1, char 513: Too long (caught overflow)");
}

// Each level takes the five characters {"a":, so 512 levels fill 2560 and the 513th brace stands
// at char 2561.
TEST(ReaderLimits, DeepObjectsAreCaughtToo) {
    std::string body;
    for (int i = 0; i < 100000; ++i) {
        body += "{\"a\":";
    }
    const Outcome outcome = ParseAfterMarker(body);
    EXPECT_EQ(outcome.message, "Line 1, char 2561: Too long (caught overflow)");
}

TEST(ReaderLimits, OverlongStringIsCaughtAtItsQuote) {
    // The string has 1048576 + 2 characters. The position is that of its opening quote, not of the
    // character at which it grew too long.
    const std::string body = R"({"a":")" + std::string((1u << 20) + 2, 'x') + R"("})";
    const Outcome outcome = ParseAfterMarker(body);
    EXPECT_EQ(outcome.message, "Line 1, char 6: Too long (caught overflow)");
}

TEST(ReaderLimits, OverlongDocumentIsRefusedWholeWhateverItHolds) {
    const std::string tooLarge = "JSON was too large; more than 8388608 bytes.";
    // A string of 9 * 1048576 characters would break the string limit as well, so this message
    // shows that the size of the whole text is judged first.
    EXPECT_EQ(ParseAfterMarker("[\"" + std::string(9u << 20, 'x') + "\"]").message, tooLarge);
    // What a file read within the limit hands over: its start and one byte more,
    // here without the marker line.
    EXPECT_EQ(ParseRaw(std::string(Edif::json::kMaxDocumentBytes + 1, '\0')).message, tooLarge);
    // Marker, braces and blanks add up to exactly kMaxDocumentBytes, which still parses; one more
    // blank does not.
    const std::size_t room = Edif::json::kMaxDocumentBytes - kMarker.size() - 2;
    EXPECT_TRUE(ParseAfterMarker("{}" + std::string(room, ' ')).parsed);
    EXPECT_EQ(ParseAfterMarker("{}" + std::string(room + 1, ' ')).message, tooLarge);
}

// The loop adds 262145 zeros and one follows it. The body is 524293 bytes, far below the size
// limit, so it is the number of values that is refused.
TEST(ReaderLimits, TooManyValuesAreCaught) {
    std::string body = "[";
    for (int i = 0; i < (1 << 18) + 1; ++i) {
        body += "0,";
    }
    body += "0]";
    const Outcome outcome = ParseAfterMarker(body);
    EXPECT_FALSE(outcome.parsed);
    EXPECT_NE(outcome.message.find("Too long (caught overflow)"), std::string::npos);
}

struct MarkerCase {
    const char* name;
    std::string document;
    bool passes;
};

void PrintTo(const MarkerCase& c, std::ostream* out) {
    *out << c.name;
}

class MarkerRule : public testing::TestWithParam<MarkerCase> {};

// Every refusal gives the same message, whichever part of the marker is wrong.
TEST_P(MarkerRule, DecidesWhetherTheTextIsRead) {
    const MarkerCase& c = GetParam();
    const Outcome outcome = ParseRaw(c.document);
    EXPECT_EQ(outcome.parsed, c.passes) << outcome.message;
    if (!c.passes) {
        EXPECT_EQ(outcome.message, "JSON was not minified; does not start with //.");
    }
}

// The shortest accepted text is 23 bytes: two slashes, 18 digits, a line feed and {}. With 17
// digits it is 22 bytes and refused. Digits are optional, as NoDigits shows, provided the whole
// text still reaches 23 bytes. The other refused texts, except the empty one, have at least 23
// bytes, so each fails for the fault in its name and not for its length; keep that when adding a
// case.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, MarkerRule,
    testing::Values(MarkerCase{"Shortest", "//638536428026188047\n{}", true},
                    MarkerCase{"TwentyTwoBytes", "//63853642802618804\n{}", false},
                    MarkerCase{"CarriageReturnBeforeLineFeed", "//638536428026188047\r\n{}", false},
                    MarkerCase{"NoDigits", "//\n{\"padding\":\"xxxxxx\"}", true},
                    MarkerCase{"NonDigit", "//63853642802618804a\n{}", false},
                    MarkerCase{"BlankInDigits", "//6385364280 6188047\n{}", false},
                    MarkerCase{"NoLineFeed", "//638536428026188047{}xx", false},
                    MarkerCase{"OneSlash", "/638536428026188047\n{}xx", false},
                    MarkerCase{"NoMarker", "{\"padding\":\"xxxxxxxxxxxx\"}", false},
                    MarkerCase{"Empty", "", false}));

// A null pointer with size 0 counts as a text without a marker.
TEST(MarkerRule, NullBytesAreRefused) {
    char error[Edif::json::kErrorBufferSize] = {};
    EXPECT_EQ(ParseDocument(nullptr, 0, error), nullptr);
    EXPECT_STREQ(error, "JSON was not minified; does not start with //.");
}

// Two slashes, 20 digits and the line feed make 23 bytes, so the marker is accepted and the empty
// rest fails as a missing value.
TEST(MarkerRule, LineFeedAtTheVeryEndLeavesNothingToRead) {
    const Outcome outcome = ParseRaw("//12345678901234567890\n");
    EXPECT_EQ(outcome.message, "Line 1, char 1: Unexpected \\0 when seeking value");
}

// A fraction or an exponent makes a number a Float, so 2E2 is one though it equals 200. Asking a
// Float for integer() gives 0; 1.5 is not rounded or cut to 1.
TEST(ReaderValues, KindsAndContent) {
    auto root = document_test::ParseBody(
        R"({"i":-42,"f":1.5,"e":2E2,"s":"t\"\\\/\b\f\n\r\t","t":true,"n":null,"x":false,"a":[1,[]],"o":{}})");
    ASSERT_NE(root, nullptr);
    const auto& r = *root;
    EXPECT_TRUE(r.is(Kind::Object));
    EXPECT_EQ(r.size(), 9u);
    EXPECT_TRUE(r["i"].is(Kind::Integer));
    EXPECT_EQ(r["i"].integer(), -42);
    EXPECT_TRUE(r["f"].is(Kind::Float));
    EXPECT_DOUBLE_EQ(r["f"].number(), 1.5);
    EXPECT_EQ(r["f"].integer(), 0);
    EXPECT_TRUE(r["e"].is(Kind::Float));
    EXPECT_DOUBLE_EQ(r["e"].number(), 200.0);
    EXPECT_EQ(r["s"].string(), "t\"\\/\b\f\n\r\t");
    EXPECT_TRUE(r["t"].is(Kind::Boolean));
    EXPECT_TRUE(r["t"].boolean());
    EXPECT_FALSE(r["x"].boolean());
    EXPECT_TRUE(r["n"].is(Kind::Null));
    EXPECT_EQ(r["a"].size(), 2u);
    EXPECT_EQ(r["a"][1].size(), 0u);
    EXPECT_TRUE(r["a"][1].is(Kind::Array));
    EXPECT_TRUE(r["o"].is(Kind::Object));
    EXPECT_EQ(r.name(0), "i");
    EXPECT_EQ(r.name(8), "o");
}

// Lookup by name gives the first b, which is 1, but the later one is still stored: index 2 reaches
// it and gives 3.
TEST(ReaderValues, MemberOrderIsKeptAndTheFirstOfTwoNamesWins) {
    auto root = document_test::ParseBody(R"({"b":1,"a":2,"b":3})");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->size(), 3u);
    EXPECT_EQ(root->name(2), "b");
    EXPECT_EQ((*root)["b"].integer(), 1);
    EXPECT_EQ((*root)[std::size_t{2}].integer(), 3);
}

TEST(ReaderValues, UnicodeEscapesBecomeUtf8) {
    auto root = document_test::ParseBody(
        R"(["\u00e9","\u20AC","\ud83d\ude00","\ud83d","\ude00x","\ud83d\u0041","\u0000"])");
    ASSERT_NE(root, nullptr);
    const auto& a = *root;
    EXPECT_EQ(a[0].string(), "\xC3\xA9");
    EXPECT_EQ(a[1].string(), "\xE2\x82\xAC");
    EXPECT_EQ(a[2].string(), "\xF0\x9F\x98\x80");
    // A surrogate without its partner becomes the replacement character.
    EXPECT_EQ(a[3].string(), "\xEF\xBF\xBD");
    EXPECT_EQ(a[4].string(), "\xEF\xBF\xBDx");
    // The literal is split because A is a hex digit and would otherwise extend the \xBD escape.
    EXPECT_EQ(a[5].string(),
              "\xEF\xBF\xBD"
              "A");
    // The explicit length is needed, since a view built from the literal alone would stop at the
    // zero and be empty.
    EXPECT_EQ(a[6].string(), std::string_view("\0", 1));
}

// Neither FF nor C3 followed by z is valid UTF-8, so callers of string() cannot count on valid
// UTF-8.
TEST(ReaderValues, InvalidUtf8PassesThroughAsBytes) {
    auto root = document_test::ParseBody("[\"a\xFF\xC3z\"]");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ((*root)[0].string(), "a\xFF\xC3z");
}

// The third and fourth numbers are the exact ends of the 64-bit range. Floats go past theirs
// without failing the document too: 1e999 becomes infinity and 1e-999 becomes 0.
TEST(ReaderValues, NumbersKeepTheirKindAtTheEdges) {
    auto root = document_test::ParseBody(
        "[0,-0,9223372036854775807,-9223372036854775808,99999999999999999999,-99999999999999999999,"
        "1e999,-1e999,1e-999,0.25e1]");
    ASSERT_NE(root, nullptr);
    const auto& a = *root;
    EXPECT_TRUE(a[0].is(Kind::Integer));
    EXPECT_EQ(a[1].integer(), 0);
    EXPECT_EQ(a[2].integer(), INT64_MAX);
    EXPECT_EQ(a[3].integer(), INT64_MIN);
    // Integers that do not fit saturate rather than fail the document.
    EXPECT_EQ(a[4].integer(), INT64_MAX);
    EXPECT_EQ(a[5].integer(), INT64_MIN);
    EXPECT_TRUE(a[6].is(Kind::Float));
    EXPECT_EQ(a[6].number(), HUGE_VAL);
    EXPECT_EQ(a[7].number(), -HUGE_VAL);
    EXPECT_EQ(a[8].number(), 0.0);
    EXPECT_DOUBLE_EQ(a[9].number(), 2.5);
}

TEST(ReaderValues, ForgivenCommas) {
    // A comma before a closing bracket or brace, and a stray comma between
    // members, are accepted.
    auto root = document_test::ParseBody(R"({,"a":[1,2,],"b":{"c":1,},})");
    ASSERT_NE(root, nullptr);
    // The comma after 2 adds no third element.
    EXPECT_EQ((*root)["a"].size(), 2u);
    EXPECT_EQ((*root)["b"]["c"].integer(), 1);
    EXPECT_EQ(root->size(), 2u);
}

// Blanks, tabs and line ends around the root are not trailing garbage.
TEST(ReaderValues, AnyRootValueParses) {
    // Whether the root is usable is the framework's question, not the reader's.
    auto root = document_test::ParseBody(" [\"x\"] \r\n\t");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->is(Kind::Array));
}

// A failed lookup, whether by name or index, on the wrong kind or past the end, returns the one
// shared EmptyValue. That value answers further lookups with itself, so a chain such as
// r["missing"]["deeper"][7] needs no checks in between. The loop compares addresses to hold the
// reader to this.
TEST(ReaderLookups, NeverFail) {
    auto root = document_test::ParseBody(R"({"a":[1,{"b":"c"}],"s":"text","n":5})");
    ASSERT_NE(root, nullptr);
    const auto& r = *root;
    const Edif::json::Value* lookups[] = {&r["missing"],   &r["missing"]["deeper"][7],
                                          &r["a"][2],      &r["a"]["b"],
                                          &r["s"][0],      &r["s"]["x"],
                                          &r["n"][0],      &r[99],
                                          &r["a"][1]["c"], &Edif::json::EmptyValue()};
    for (const Edif::json::Value* value : lookups) {
        EXPECT_TRUE(value->is(Kind::None));
        EXPECT_EQ(value->size(), 0u);
        EXPECT_EQ(value->string(), "");
        EXPECT_EQ(value->integer(), 0);
        EXPECT_EQ(value->number(), 0.0);
        EXPECT_FALSE(value->boolean());
        EXPECT_EQ(value->name(0), "");
        EXPECT_EQ(value, &Edif::json::EmptyValue());
    }
    // The right kinds asked the wrong question give neutral answers too.
    EXPECT_EQ(r["s"].integer(), 0);
    EXPECT_EQ(r["n"].string(), "");
    EXPECT_EQ(r["n"].size(), 0u);
    EXPECT_EQ(r["a"].name(0), "");
}

// The lone bracket makes the parse fail, so there is a message to report and no buffer to put it
// in.
TEST(ReaderErrors, NullErrorBufferIsTolerated) {
    const std::string document = std::string(kMarker) + "[";
    EXPECT_EQ(ParseDocument(document.data(), document.size(), nullptr), nullptr);
}

}  // namespace
