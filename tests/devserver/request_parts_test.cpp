// The service's request parts, in-process: query decoding, integers, key
// patterns, relative times and signatures.
#include <gtest/gtest.h>

#include "tools/devserver/api/key_pattern.h"
#include "tools/devserver/api/query_decoding.h"
#include "tools/devserver/api/relative_time.h"
#include "tools/devserver/api/signature_check.h"
#include "tools/devserver/base/integer_text.h"

namespace kestrove::devserver {
namespace {

// An encoded text and what it decodes to, where nullopt means that the text is refused. The result
// is a std::string because it may contain a zero byte, as "%00" does.
struct DecodeCase {
    const char* encoded;
    std::optional<std::string> decoded;
};

class DevserverFormComponent : public ::testing::TestWithParam<DecodeCase> {};

// Comparing optionals checks refusal and result together: a refused text must give nullopt, not an
// empty string.
TEST_P(DevserverFormComponent, DecodesLikeAWebForm) {
    EXPECT_EQ(DecodeFormComponent(GetParam().encoded), GetParam().decoded) << GetParam().encoded;
}

// An escape takes exactly two hex digits, so "%100" is byte 0x10 followed by "0"; its expected
// literal is split because "\x100" would be read as one escape. Decoded bytes must also be valid
// UTF-8. Refused are cut-off sequences (%E9, %C3), overlong forms (%C0%80, %E0%80%80), a surrogate
// (%ED%BF%BF), a value above U+10FFFF (%F4%90%80%80), a stray continuation byte (%80) and a byte
// UTF-8 does not use (%FE).
INSTANTIATE_TEST_SUITE_P(
    Cases, DevserverFormComponent,
    ::testing::Values(DecodeCase{"", ""}, DecodeCase{"plain", "plain"},
                      DecodeCase{"John+Smith", "John Smith"}, DecodeCase{"a%2Bb", "a+b"},
                      DecodeCase{"%41%62%7e", "Ab~"}, DecodeCase{"%c3%a9", "\xC3\xA9"},
                      DecodeCase{"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
                      DecodeCase{"%00", std::string(1, '\0')},
                      DecodeCase{"%100",
                                 "\x10"
                                 "0"},
                      DecodeCase{"100%", std::nullopt}, DecodeCase{"%4", std::nullopt},
                      DecodeCase{"%G0", std::nullopt}, DecodeCase{"%-1", std::nullopt},
                      DecodeCase{"%E9", std::nullopt}, DecodeCase{"%C3", std::nullopt},
                      DecodeCase{"%C0%80", std::nullopt}, DecodeCase{"%E0%80%80", std::nullopt},
                      DecodeCase{"%ED%BF%BF", std::nullopt},
                      DecodeCase{"%F4%90%80%80", std::nullopt}, DecodeCase{"%80", std::nullopt},
                      DecodeCase{"%FE", std::nullopt}));

TEST(DevserverQueryDecoding, SplitsIntoArguments) {
    // Covers the loose forms in one query: the empty piece between two ampersands adds nothing,
    // "bare" counts as an empty value, and the second "key" replaces the first.
    const auto args = DecodeQuery("game_id=1&username=A+B&&empty=&bare&key=x%3Dy&key=last");
    ASSERT_TRUE(args);
    EXPECT_EQ(
        *args,
        (QueryArgs{
            {"game_id", "1"}, {"username", "A B"}, {"empty", ""}, {"bare", ""}, {"key", "last"}}));
    // An empty query is valid and has no arguments. One bad escape, in a name or a value, refuses
    // the whole query instead of dropping that argument.
    EXPECT_EQ(DecodeQuery(""), QueryArgs{});
    EXPECT_FALSE(DecodeQuery("game_id=1&name=%ZZ"));
    EXPECT_FALSE(DecodeQuery("%ZZ=1"));
}

// Leading zeros are allowed and do not mean octal, so "007" is 7. The number one above INT64_MAX
// is refused, not wrapped or clamped, and so is text with a plus sign, spaces or anything after
// the digits.
TEST(DevserverIntegerText, AcceptsOnlyPlainDecimalIn64Bits) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"0", 0},
        {"42", 42},
        {"-15", -15},
        {"007", 7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseInteger(text), value) << '"' << text << '"';
    }
}

// Only the star is special; "?" and "." match just themselves. Matching has to go back when a
// first try fails: for "*aab" against "aaab", an empty star leaves "aab" facing "aaa", so the star
// must take one "a" before the rest fits.
TEST(DevserverKeyPattern, StarMatchesAnyRun) {
    const struct {
        const char* pattern;
        const char* key;
        bool matches;
    } cases[] = {
        {"*", "", true},          {"*", "anything", true},
        {"", "", true},           {"", "a", false},
        {"abc", "abc", true},     {"abc", "abcd", false},
        {"a*", "a", true},        {"a*", "ba", false},
        {"*a", "ba", true},       {"a*c", "abbbc", true},
        {"a*c", "abbbcd", false}, {"a*b*c", "aXbYbZc", true},
        {"**", "x", true},        {"a?c", "abc", false},
        {"a.c", "abc", false},    {"*ab*ab", "xabyab", true},
        {"*aab", "aaab", true},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(MatchesKeyPattern(test.pattern, test.key), test.matches)
            << test.pattern << " vs " << test.key;
    }
    // Long keys with many stars finish and do not exhaust the stack.
    EXPECT_FALSE(MatchesKeyPattern(std::string(1000, '*') + "b", std::string(100000, 'a')));
}

TEST(DevserverRelativeTime, NamesTheLargestWholeUnit) {
    // A fixed present keeps the test independent of the clock. Each pair below gives an age in
    // seconds and its text.
    const std::int64_t now = 1'800'000'000;
    // Ages are rounded down within the largest unit that fits, with 30 days to a month and 365 to
    // a year. So 29 days are 4 weeks, and 364 days are 12 months because 364 / 30 is 12 and a year
    // is not yet full. A time in the future, as with -30, counts as just now.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "just now"},
        {-30, "just now"},
        {1, "1 second ago"},
        {59, "59 seconds ago"},
        {60, "1 minute ago"},
        {3599, "59 minutes ago"},
        {3600, "1 hour ago"},
        {86399, "23 hours ago"},
        {86400, "1 day ago"},
        {2 * 86400, "2 days ago"},
        {7 * 86400, "1 week ago"},
        {29 * 86400, "4 weeks ago"},
        {30 * 86400, "1 month ago"},
        {364 * 86400, "12 months ago"},
        {365 * 86400, "1 year ago"},
        {3 * 365 * 86400, "3 years ago"},
    };
    for (const auto& [ago, text] : cases) {
        EXPECT_EQ(RelativeTime(now - ago, now), text) << ago;
    }
}

TEST(DevserverSignatureCheck, KnownDigest) {
    // Worked out independently: MD5 of "http://api.example.test" + target + "test-key".
    const std::string target = "/api/game/v1_2/time/?game_id=1";
    EXPECT_EQ(ExpectedSignature("http://api.example.test", target, "test-key"),
              "fd06770835130b9e06aee866052c5666");
    // The check gets the target with its signature argument, yet the digest was made without it,
    // so that argument has to be left out before signing.
    EXPECT_EQ(CheckSignature("http://api.example.test",
                             target + "&signature=fd06770835130b9e06aee866052c5666", "test-key"),
              SignatureVerdict::Valid);
    // No signature at all has its own verdict, apart from a wrong one.
    EXPECT_EQ(CheckSignature("http://api.example.test", target, "test-key"),
              SignatureVerdict::Missing);
}

}  // namespace
}  // namespace kestrove::devserver
