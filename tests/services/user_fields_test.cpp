/*
 * Checks what the user expressions read from prepared answers, and separately how an avatar
 * address is rebuilt. The first suite sends rows through CheckRow with the user readers, covering
 * member types, number formats, list shapes and indexes. The second calls AvatarAddress directly,
 * so that lengths around its limits can be tried without a request. Both meet in expression 12,
 * where the first suite sees the rebuilt address as an expression result.
 */
#include <climits>
#include <optional>

#include "platform/text_conversion.h"
#include "services/account/users.h"
#include "tests/services/expression_table.h"

namespace services_test {
namespace {

// Expression 12 is written out by hand because its getter takes a path number besides the index.
// It is fixed at 64 here, so the expected addresses contain "64" directly before the image's name.
const Readers kUserReaders = {
    {"7 count", Integer(&Extension::GetUserCount)},
    {"8 developer_name", TextAt(&Extension::GetUserDeveloperName)},
    {"9 username", TextAt(&Extension::GetUserUsername)},
    {"10 id", IntegerAt(&Extension::GetUserId)},
    {"11 developer_description", TextAt(&Extension::GetUserDeveloperDescription)},
    {"12 avatar",
     {[](Extension& ext, int index) { return Utf8(ext.GetUserAvatarUrl(index, 64)); }, ""}},
    {"13 developer_website", TextAt(&Extension::GetUserDeveloperWebsite)},
    {"14 status", TextAt(&Extension::GetUserStatus)},
    {"15 type", TextAt(&Extension::GetUserType)},
    {"16 last_logged_in", TextAt(&Extension::GetUserLastLoggedIn)},
    {"17 last_logged_in_timestamp", IntegerAt(&Extension::GetUserLastLoggedInTimestamp)},
    {"18 signed_up", TextAt(&Extension::GetUserSignedUp)},
    {"19 signed_up_timestamp", IntegerAt(&Extension::GetUserSignedUpTimestamp)},
};

// Fetching by name and by ID end in the same condition, 1, and are read alike. The name and ID
// asked for need not match the answer, which the row supplies.
const Request kByName{[](Extension& ext) { ext.FetchUserByName(WIDE("Ann")); }, 1};
const Request kById{[](Extension& ext) { ext.FetchUserById(1); }, 1};
// Ends in condition 0. Its row gets an answer with two users and still expects nothing from the
// user expressions.
const Request kAuth{[](Extension& ext) { ext.Authenticate(WIDE("Ann"), WIDE("t")); }, 0};

// The service's avatar address: a 32-character base, two characters, the
// image's name and a 4-character ending.
constexpr const char* kAnn = R"({
    "id": "42", "type": "Developer", "username": "Ann", "status": "Active",
    "avatar_url": "https://s.kstvc.net/user-avatar/1/ann.png",
    "signed_up": "2 years ago", "signed_up_timestamp": 1500000000,
    "last_logged_in": "now", "last_logged_in_timestamp": 1700000000.9,
    "developer_name": "Ann Dev", "developer_website": "https://ann.example",
    "developer_description": "Makes games"})";
// The counterpart to the first user: a negative ID, an escaped letter in the name, a negative
// fraction and a boolean as timestamps, an empty login text, and no developer members.
constexpr const char* kBob = R"({
    "id": "-3", "type": "User", "username": "Jos\u00e9", "status": "Banned",
    "avatar_url": "https://s.kstvc.net/user-avatar/1/b.png",
    "signed_up": "today", "signed_up_timestamp": -5.7,
    "last_logged_in": "", "last_logged_in_timestamp": true})";

// The list is placed in the answer unquoted, so rows can pass arrays, objects, null or a single
// value.
std::string Users(const std::string& list) {
    return R"({"response":{"success":"true","users":)" + list + "}}";
}

// The avatar shows the cut: from ".../user-avatar/1/ann.png" the first 34 characters and the last
// 4 go, leaving "ann", and the new address ends in "64ann.png". The timestamp 1700000000.9 loses
// its fraction.
const std::map<std::string, std::string> kAnnFields = {
    {"7 count", "2"},
    {"8 developer_name", "Ann Dev"},
    {"9 username", "Ann"},
    {"10 id", "42"},
    {"11 developer_description", "Makes games"},
    {"12 avatar", "https://m.kstvc.net/user-avatar/64ann.png"},
    {"13 developer_website", "https://ann.example"},
    {"14 status", "Active"},
    {"15 type", "Developer"},
    {"16 last_logged_in", "now"},
    {"17 last_logged_in_timestamp", "1700000000"},
    {"18 signed_up", "2 years ago"},
    {"19 signed_up_timestamp", "1500000000"},
};

class UserFields : public testing::TestWithParam<ExpressionRow> {};

TEST_P(UserFields, ReadsTheAnswer) {
    CheckRow(kUserReaders, GetParam());
}

// The order matters to the rows: index 0 is the developer, index 1 the user without developer
// members.
const std::string kTwoUsers = Users(std::string("[") + kAnn + "," + kBob + "]");

// Types are strict where number formats are lenient. A number, boolean or array is not read as a
// text, while the texts " 7", "12abc" and "07" give the IDs 7, 12 and 7. A timestamp must not be a
// text, but the boolean true reads as 1. The numeric avatar has 38 digits, long enough to pass the
// length limit had it been taken as a text. The timestamp 4294967296 is 2 to the power of 32,
// which plain truncation to 32 bits would turn into 0. A single value in place of the list counts
// as 1.
INSTANTIATE_TEST_SUITE_P(
    Table, UserFields,
    testing::Values(
        ExpressionRow{"FirstOfTwo", kByName, kTwoUsers, 0, kAnnFields},
        ExpressionRow{"SecondOfTwoByIdAnswer",
                      kById,
                      kTwoUsers,
                      1,
                      {{"7 count", "2"},
                       {"9 username", "Jos\xC3\xA9"},
                       {"10 id", "-3"},
                       {"12 avatar", "https://m.kstvc.net/user-avatar/64b.png"},
                       {"14 status", "Banned"},
                       {"15 type", "User"},
                       {"17 last_logged_in_timestamp", "1"},
                       {"18 signed_up", "today"},
                       {"19 signed_up_timestamp", "-5"}}},
        ExpressionRow{"IndexPastTheEnd", kByName, kTwoUsers, 2, {{"7 count", "2"}}},
        ExpressionRow{"NegativeIndex", kByName, kTwoUsers, -1, {{"7 count", "2"}}},
        ExpressionRow{"AuthAnswerIsAnotherKind", kAuth, kTwoUsers, 0, {}},
        ExpressionRow{"EmptyList", kByName, Users("[]"), 0, {}},
        ExpressionRow{"NullList", kByName, Users("null"), 0, {}},
        ExpressionRow{"MissingList", kByName, R"({"response":{"success":"true"}})", 0, {}},
        ExpressionRow{"ObjectInsteadOfArray",
                      kByName,
                      Users(std::string(R"({"a":)") + kAnn + R"(,"b":)" + kBob + "}"),
                      0,
                      {{"7 count", "2"}}},
        ExpressionRow{"SingleValue", kByName, Users(R"("Ann")"), 0, {{"7 count", "1"}}},
        ExpressionRow{"ElementNotAnObject", kByName, Users(R"(["Ann", 7])"), 1, {{"7 count", "2"}}},
        ExpressionRow{"MissingMembers", kByName, Users("[{}]"), 0, {{"7 count", "1"}}},
        ExpressionRow{"WrongJsonTypes",
                      kByName,
                      Users(R"([{"id": 42, "username": 7, "status": null, "type": ["x"],
                                 "avatar_url": 12345678901234567890123456789012345678,
                                 "signed_up_timestamp": "1500000000",
                                 "last_logged_in_timestamp": {"a": 1},
                                 "developer_name": true}])"),
                      0,
                      {{"7 count", "1"}}},
        ExpressionRow{"IdWithLeadingBlank",
                      kByName,
                      Users(R"([{"id": " 7"}])"),
                      0,
                      {{"7 count", "1"}, {"10 id", "7"}}},
        ExpressionRow{"IdDigitsThenLetters",
                      kByName,
                      Users(R"([{"id": "12abc"}])"),
                      0,
                      {{"7 count", "1"}, {"10 id", "12"}}},
        ExpressionRow{"IdLeadingZero",
                      kByName,
                      Users(R"([{"id": "07"}])"),
                      0,
                      {{"7 count", "1"}, {"10 id", "7"}}},
        ExpressionRow{
            "IdBeyondInt32", kByName, Users(R"([{"id": "99999999999"}])"), 0, {{"7 count", "1"}}},
        ExpressionRow{
            "IdWithoutDigits", kByName, Users(R"([{"id": "abc"}])"), 0, {{"7 count", "1"}}},
        ExpressionRow{"TimestampBeyondInt32",
                      kByName,
                      Users(R"([{"signed_up_timestamp": 4294967296}])"),
                      0,
                      {{"7 count", "1"}}},
        ExpressionRow{"AvatarShorterThanTheServiceBase",
                      kByName,
                      Users(R"([{"avatar_url": "https://s.kstvc.net/user-avatar/1"}])"),
                      0,
                      {{"7 count", "1"}}},
        ExpressionRow{"BodyNotJson", kByName, "<html>busy</html>", 0, {}}),
    RowName);

// Expression 12: the service's address cut to the image's name and rebuilt on
// our avatar host.
struct AvatarCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    std::string serviceAddress;
    // Written in decimal directly before the image's name, sign included; negative numbers are not
    // refused.
    int pathNumber;
    // UTF-8. An empty optional means that no address could be made, which is different from an
    // address with an empty image name.
    std::optional<std::string> expected;
};

// googletest finds this through the row's namespace and prints the case name in failure messages
// instead of the object's bytes.
std::ostream& operator<<(std::ostream& out, const AvatarCase& row) {
    return out << row.name;
}

class AvatarAddressTable : public testing::TestWithParam<AvatarCase> {};

TEST_P(AvatarAddressTable, RebuildsTheAddress) {
    const AvatarCase& row = GetParam();
    const auto address = AvatarAddress(row.serviceAddress, row.pathNumber);
    // Both sides are optionals, so a missing address equals a missing expectation and never a
    // text. The address is wide text and is converted first, and only if there is one.
    EXPECT_EQ(address ? std::optional(platform::WideToUtf8(*address)) : std::nullopt, row.expected);
}

// 32 characters, as the service writes them.
const std::string kServiceBase = "https://s.kstvc.net/user-avatar/";

// The rows walk the lengths around two limits. Below 34 bytes there is no address; at exactly 34
// the image name is empty, giving "32.png". The last 4 bytes are dropped only from 38 bytes on: 37
// bytes keep "abc" whole, while at 38 "abcd" is taken for the ending and nothing remains. Cutting
// counts bytes, so the two-byte letter in the last row must come through undivided.
INSTANTIATE_TEST_SUITE_P(
    Table, AvatarAddressTable,
    testing::Values(AvatarCase{"Empty", "", 1, std::nullopt},
                    AvatarCase{"ThirtyThreeBytes", kServiceBase + "1", 1, std::nullopt},
                    AvatarCase{"ThirtyFourBytes", kServiceBase + "1/", 32,
                               "https://m.kstvc.net/user-avatar/32.png"},
                    AvatarCase{"ThirtySixBytesKeepsBytes34And35", kServiceBase + "1/ab", 32,
                               "https://m.kstvc.net/user-avatar/32ab.png"},
                    AvatarCase{"ThirtySevenBytesKeepsAll", kServiceBase + "1/abc", 32,
                               "https://m.kstvc.net/user-avatar/32abc.png"},
                    AvatarCase{"ThirtyEightBytesDropsTheEnding", kServiceBase + "1/abcd", 32,
                               "https://m.kstvc.net/user-avatar/32.png"},
                    AvatarCase{"TypicalAddress", kServiceBase + "1/player-7.png", 200,
                               "https://m.kstvc.net/user-avatar/200player-7.png"},
                    AvatarCase{"PathNumberMinusOne", kServiceBase + "1/x.png", -1,
                               "https://m.kstvc.net/user-avatar/-1x.png"},
                    AvatarCase{"PathNumberLowest", kServiceBase + "1/x.png", INT_MIN,
                               "https://m.kstvc.net/user-avatar/-2147483648x.png"},
                    AvatarCase{"Utf8NameDecoded", kServiceBase + "1/Jos\xC3\xA9.png", 0,
                               "https://m.kstvc.net/user-avatar/0Jos\xC3\xA9.png"}),
    [](const testing::TestParamInfo<AvatarCase>& info) { return info.param.name; });

}  // namespace
}  // namespace services_test
