/*
 * Feeds the bytes of a whole file to ReadCredentialLines and compares its second and third lines,
 * once URL-encoded, with a table of expected texts. A line that was not read stays distinct from
 * an empty one all the way: Expected turns nullptr into an empty optional and Stored passes an
 * empty optional through, while "" remains an empty string.
 */
#include "services/account/credentials_file.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "extension/url_encode.h"
#include "platform/text_conversion.h"

namespace {

// The file's bytes, and the stored (encoded) user name and token that the
// worker makes of them; nullptr where the line is not read.
struct CredentialsCase {
    const char* name;
    // A std::string, not a pointer, so that a row can carry a zero byte: "x\nab\0cd\ntok"s keeps
    // all 11 bytes.
    std::string bytes;
    const char* username;
    const char* userToken;
};

std::ostream& operator<<(std::ostream& out, const CredentialsCase& row) {
    return out << row.name;
}

// Encodes a line only if there is one, so that a missing line cannot turn into an empty text; "
// name " becomes "+name+".
std::optional<std::string> Stored(const std::optional<std::string>& line) {
    if (!line) {
        return std::nullopt;
    }
    return platform::WideToUtf8(UrlEncodeBytes(*line));
}

// The null test comes first because building a std::string from a null pointer is undefined.
std::optional<std::string> Expected(const char* value) {
    return value ? std::optional<std::string>(value) : std::nullopt;
}

class CredentialsFile : public testing::TestWithParam<CredentialsCase> {};

TEST_P(CredentialsFile, ReadsLinesTwoAndThree) {
    const CredentialsCase& row = GetParam();
    const CredentialLines lines = ReadCredentialLines(row.bytes);
    // An empty optional never equals one that holds "", so "only\n" passes only with an empty user
    // name and no token.
    EXPECT_EQ(Stored(lines.username), Expected(row.username));
    EXPECT_EQ(Stored(lines.userToken), Expected(row.userToken));
}

using namespace std::string_literals;

// Row names become test names, so each must be unique and hold only letters and digits. For
// "x\nname\r\r\ntok", the LF takes one CR with it and the other stays in the line, giving
// "name%0D".
INSTANTIATE_TEST_SUITE_P(
    Table, CredentialsFile,
    testing::Values(
        CredentialsCase{"ThreeLinesWithLf", "ignored\nJohn Smith\ntok\n", "John+Smith", "tok"},
        CredentialsCase{"CrLfLineEnds", "x\r\nname\r\ntoken\r\n", "name", "token"},
        CredentialsCase{"BlanksAtBothEndsStay", "x\n name \n\ttok \n", "+name+", "%09tok+"},
        CredentialsCase{"ByteE9EncodedAlone", "x\nJos\xE9\nt\n", "Jos%E9", "t"},
        CredentialsCase{"Utf8BytesEncodedEachAlone", "x\nJos\xC3\xA9\nt\n", "Jos%C3%A9", "t"},
        CredentialsCase{"NoLineEndAfterLineThree", "x\nname\nlast token", "name", "last+token"},
        CredentialsCase{"LinesAfterThreeIgnored", "x\nname\ntoken\nfour\nfive", "name", "token"},
        CredentialsCase{"LoneCrStaysInTheLine", "x\nna\rme\ntok\r", "na%0Dme", "tok%0D"},
        CredentialsCase{"OnlyTheCrBeforeLfIsDropped", "x\nname\r\r\ntok", "name%0D", "tok"},
        CredentialsCase{"AmpersandAndEquals", "x\na&b=c\n=&\n", "a%26b%3Dc", "%3D%26"},
        CredentialsCase{"EmptyLines", "\n\n\n", "", ""},
        CredentialsCase{"ZeroByteEndsTheEncodedValue", "x\nab\0cd\ntok"s, "ab", "tok"},
        // Files shorter than three lines: a line that begins right after the
        // last line end reads as empty; one past a last line without line end
        // is not read at all.
        CredentialsCase{"EmptyFile", "", nullptr, nullptr},
        CredentialsCase{"OneLineWithoutEnd", "only", nullptr, nullptr},
        CredentialsCase{"OneLineWithEnd", "only\n", "", nullptr},
        CredentialsCase{"OneLineWithCrLf", "only\r\n", "", nullptr},
        CredentialsCase{"TwoLinesWithoutEnd", "x\nname", "name", nullptr},
        CredentialsCase{"TwoLinesWithEnd", "x\nname\n", "name", ""},
        CredentialsCase{"TwoLinesWithCrLf", "x\r\nname\r\n", "name", ""}),
    [](const testing::TestParamInfo<CredentialsCase>& info) { return info.param.name; });

}  // namespace
