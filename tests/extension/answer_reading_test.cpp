/*
 * Checks how values are read out of a parsed JSON answer whose shape cannot be relied on. A lookup
 * that misses gives JSON null instead of throwing, and the readers take null in turn: it counts as
 * 0, reads as the integer 0 and holds no text. Lookups and readers can therefore be chained
 * without a check between them. The tests share no state and build their JSON from literals.
 */
#include "extension/answer_reading.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/extension/hosted_extension.h"

namespace {

using nlohmann::json;

// The path starts inside "response", so the outer "a" is never found. Stepping into the number 5,
// a null root or a "response" that is an array ends in null.
TEST(AnswerMember, NavigatesUnderResponse) {
    const json root = json::parse(R"({"response":{"a":{"b":"deep"},"n":5},"a":"outside"})");
    EXPECT_EQ(answer::Member(&root, {"a", "b"}), "deep");
    EXPECT_EQ(answer::Member(&root, {"n"}), 5);
    EXPECT_TRUE(answer::Member(&root, {"missing"}).is_null());
    EXPECT_TRUE(answer::Member(&root, {"n", "through a number"}).is_null());
    EXPECT_TRUE(answer::Member(nullptr, {"a"}).is_null());
    const json notAnObject = json::parse(R"({"response":[1,2]})");
    EXPECT_TRUE(answer::Member(&notAnObject, {"a"}).is_null());
}

// Null counts 0, an array or object its size, and any other value 1, even 0 and false.
TEST(AnswerCount, FollowsTheCountRule) {
    const struct {
        const char* list;
        int count;
    } cases[] = {
        {"null", 0},   {"[]", 0}, {"[1,2,3]", 3}, {"{}", 0},  {R"({"a":1,"b":2})", 2},
        {R"("x")", 1}, {"0", 1},  {"false", 1},   {"2.5", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answer::Count(json::parse(c.list)), c.count) << c.list;
}

TEST(AnswerElementMember, GivesNullForEverythingOutOfReach) {
    const json users = json::parse(R"([{"id":"1"},{"id":"2"},7])");
    EXPECT_EQ(answer::ElementMember(users, 0, "id"), "1");
    EXPECT_EQ(answer::ElementMember(users, 1, "id"), "2");
    EXPECT_TRUE(answer::ElementMember(users, 2, "id").is_null());   // not an object
    EXPECT_TRUE(answer::ElementMember(users, 3, "id").is_null());   // beyond the end
    EXPECT_TRUE(answer::ElementMember(users, -1, "id").is_null());  // negative
    EXPECT_TRUE(answer::ElementMember(users, INT_MIN, "id").is_null());
    EXPECT_TRUE(answer::ElementMember(users, 0, "name").is_null());  // missing
    EXPECT_TRUE(answer::ElementMember(json::parse("[]"), 0, "id").is_null());
    EXPECT_TRUE(answer::ElementMember(json(), 0, "id").is_null());
    // An object is not indexed like an array, even when it has a key "0".
    EXPECT_TRUE(answer::ElementMember(json::parse(R"({"0":{"id":"1"}})"), 0, "id").is_null());
}

// The null pointer means "not a text", which keeps it apart from an empty text; hence the pointer
// is asserted before it is read.
TEST(AnswerText, ReadsOnlyJsonTexts) {
    ASSERT_NE(answer::Utf8(json("")), nullptr);
    EXPECT_EQ(*answer::Utf8(json("")), "");
    EXPECT_EQ(answer::Utf8(json(true)), nullptr);
    EXPECT_EQ(answer::Utf8(json(1)), nullptr);
    EXPECT_EQ(answer::Utf8(json()), nullptr);
    ASSERT_NE(answer::Utf8(json("\xE4\xB8\x80")), nullptr);
    EXPECT_EQ(*answer::Utf8(json("\xE4\xB8\x80")), "\xE4\xB8\x80");
    EXPECT_EQ(answer::Utf8(json::array()), nullptr);
}

// The fraction is cut before the range is judged, so 2147483647.5 still gives INT_MAX. A number
// out of range gives 0 and is not clamped; 18446744073709551615 must not wrap round to -1 either.
TEST(AnswerInteger, CutsNumbersTowardZeroWithinInt32) {
    const struct {
        const char* value;
        std::int32_t result;
    } cases[] = {
        {"5", 5},
        {"-7", -7},
        {"3.9", 3},
        {"-3.9", -3},
        {"true", 1},
        {"false", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483647.5", INT_MAX},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"18446744073709551615", 0},
        {"1e300", 0},
        {"-1e300", 0},
        {R"("5")", 0},
        {"null", 0},
        {"[1]", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer::Integer(json::parse(c.value)), c.result) << c.value;
    }
}

// Leading white space is skipped, then one sign and the digits up to the first other character are
// read: "  -17abc" gives -17, and "0x1A" gives 0 because reading stops at the x. The sign must
// touch its digits, so " - 5" gives 0, as does a number outside 32 bits.
TEST(AnswerIntegerFromText, ReadsALeadingDecimalNumber) {
    const struct {
        const char* text;
        std::int32_t result;
    } cases[] = {
        {"42", 42},
        {"  -17abc", -17},
        {"+8", 8},
        {"\t\n\v\f\r 12", 12},
        {"007", 7},
        {"12.9", 12},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999999", 0},
        {"", 0},
        {"-", 0},
        {"+", 0},
        {"abc", 0},
        {" - 5", 0},
        {"0x1A", 0},
    };
    for (const auto& c : cases) {
        // The characters are wrapped as a JSON text, not parsed as JSON, so 42 arrives here as a
        // string and not as a number.
        EXPECT_EQ(answer::IntegerFromText(json(c.text)), c.result) << '"' << c.text << '"';
    }
    EXPECT_EQ(answer::IntegerFromText(json(12)), 0);  // a number is not a text
    EXPECT_EQ(answer::IntegerFromText(json()), 0);
}

}  // namespace
