/*
 * Checks what the friends, server time and data store expressions return for given answer bodies.
 * Each row pairs a request with a body, an index and the expected readings, and CheckRow compares
 * them with a table of readers. Many bodies hold members that belong to another kind of answer,
 * which shows that the request's kind, and not just the body, decides what an expression reads.
 * The rows list readings that have a value and leave out those that come to zero or empty, such as
 * the count in NoFriends.
 */
#include "tests/services/expression_table.h"

namespace services_test {
namespace {

// --- Friends and server time: expressions 46 to 55 --------------------------------

const Readers kFriendsTimeReaders = {
    {"46 count", Integer(&Extension::GetFriendCount)},
    {"47 friend_id", IntegerAt(&Extension::GetFriendId)},
    {"48 year", Integer(&Extension::GetTimeYear)},
    {"49 month", Integer(&Extension::GetTimeMonth)},
    {"50 day", Integer(&Extension::GetTimeDay)},
    {"51 hour", Integer(&Extension::GetTimeHour)},
    {"52 minute", Integer(&Extension::GetTimeMinute)},
    {"53 second", Integer(&Extension::GetTimeSecond)},
    {"54 timestamp", Integer(&Extension::GetTimeTimestamp)},
    {"55 timezone", Text(&Extension::GetTimeZone)},
};

// The number is the condition that the answer fires, 29 for friends and 30 for the time. It has to
// match the action beside it.
const Request kFriends{[](Extension& ext) { ext.FetchFriends(); }, 29};
const Request kTime{[](Extension& ext) { ext.FetchTime(); }, 30};

// The ids are JSON strings, the form in which the id expression reads them.
const std::string kTwoFriends =
    R"({"response":{"success":"true","friends":[{"friend_id":"17"},{"friend_id":"42"}]}})";
// Covers the lenient number forms: "07" reads as 7 and not as octal, " 9" skips the space, "5x"
// stops at the letter and gives 5, and "-0" gives 0, so no row lists the second. The timestamp is
// a JSON number and loses its fraction: 1700000000.75 reads as 1700000000.
const std::string kClock = R"({"response":{"success":"true","timestamp":1700000000.75,
    "timezone":"Europe/Paris","year":"2026","month":"07","day":" 9","hour":"23",
    "minute":"5x","second":"-0"}})";

class FriendsTimeFields : public testing::TestWithParam<ExpressionRow> {};

// The full reader table is handed over for every row, so a row about friends also involves the
// time readers.
TEST_P(FriendsTimeFields, ReadsTheAnswer) {
    CheckRow(kFriendsTimeReaders, GetParam());
}

// The count covers whatever the container holds, while an id needs an array element at the index
// with a text id. An object with one member thus counts 1 but gives no id, and {} still counts in
// FriendIdForms. The numeric id 17 gives nothing, while " 7" gives 7. For the clock the types are
// strict both ways: the month 7 as a number and the timestamp as text give nothing, and a year
// beyond the integer range is dropped, yet the hour "-3" passes because no calendar range is
// applied.
INSTANTIATE_TEST_SUITE_P(
    Table, FriendsTimeFields,
    testing::Values(
        ExpressionRow{
            "FirstFriend", kFriends, kTwoFriends, 0, {{"46 count", "2"}, {"47 friend_id", "17"}}},
        ExpressionRow{
            "SecondFriend", kFriends, kTwoFriends, 1, {{"46 count", "2"}, {"47 friend_id", "42"}}},
        ExpressionRow{"FriendIndexPastTheEnd", kFriends, kTwoFriends, 2, {{"46 count", "2"}}},
        ExpressionRow{"FriendNegativeIndex", kFriends, kTwoFriends, -1, {{"46 count", "2"}}},
        ExpressionRow{"FriendsAnswerHasNoTime",
                      kFriends,
                      R"({"response":{"friends":[],"year":"2026","timezone":"UTC"}})",
                      0,
                      {}},
        ExpressionRow{"NoFriends", kFriends, R"({"response":{"friends":[]}})", 0, {}},
        ExpressionRow{"FriendsMissing", kFriends, R"({"response":{"success":"false"}})", 0, {}},
        ExpressionRow{"FriendsObjectInsteadOfArray",
                      kFriends,
                      R"({"response":{"friends":{"a":{"friend_id":"1"}}}})",
                      0,
                      {{"46 count", "1"}}},
        ExpressionRow{"FriendIdForms",
                      kFriends,
                      R"({"response":{"friends":[{"friend_id":17},{"friend_id":" 7"},
                          {"friend_id":"99999999999"},{}]}})",
                      1,
                      {{"46 count", "4"}, {"47 friend_id", "7"}}},
        ExpressionRow{"FriendIdNumberIsNotText",
                      kFriends,
                      R"({"response":{"friends":[{"friend_id":17}]}})",
                      0,
                      {{"46 count", "1"}}},
        ExpressionRow{"Clock",
                      kTime,
                      kClock,
                      0,
                      {{"48 year", "2026"},
                       {"49 month", "7"},
                       {"50 day", "9"},
                       {"51 hour", "23"},
                       {"52 minute", "5"},
                       {"54 timestamp", "1700000000"},
                       {"55 timezone", "Europe/Paris"}}},
        ExpressionRow{"ClockOutOfRangeAndWrongTypes",
                      kTime,
                      R"({"response":{"year":"99999999999","month":7,"day":"abc",
                          "hour":"-3","timestamp":"1700000000","timezone":3}})",
                      0,
                      {{"51 hour", "-3"}}},
        ExpressionRow{"TimeAnswerHasNoFriends",
                      kTime,
                      R"({"response":{"friends":[{"friend_id":"1"}],"year":"2026"}})",
                      0,
                      {{"48 year", "2026"}}},
        ExpressionRow{"ClockMissingMembers", kTime, R"({"response":{}})", 0, {}}),
    RowName);

// --- Data store: expressions 42 to 45 ----------------------------------------------

const Readers kDataReaders = {
    {"42 data", Text(&Extension::GetData)},
    {"43 count", Integer(&Extension::GetDataKeyCount)},
    {"44 key", TextAt(&Extension::GetDataKey)},
    {"45 updated", Text(&Extension::GetUpdatedData)},
};

// The game's and the player's requests have conditions of their own, 13 to 17 here and 18 to 22
// for the player, though both kinds of fetch are read through the same expressions.
const Request kGameFetch{[](Extension& ext) { ext.FetchGameData(WIDE("k")); }, 13};
// Passes a null pattern, while the player's request below passes "*".
const Request kGameKeys{[](Extension& ext) { ext.GetGameDataKeys(nullptr); }, 14};
const Request kGameRemove{[](Extension& ext) { ext.RemoveGameData(WIDE("k")); }, 15};
const Request kGameSet{[](Extension& ext) { ext.SetGameData(WIDE("k"), WIDE("v")); }, 16};
// An update is read through expression 45 and not 42, so its rows expect "45 updated".
const Request kGameUpdate{
    [](Extension& ext) { ext.UpdateGameData(WIDE("k"), WIDE("1"), WIDE("add")); }, 17};
const Request kPlayerFetch{[](Extension& ext) { ext.FetchPlayerData(WIDE("k")); }, 18};
const Request kPlayerKeys{[](Extension& ext) { ext.GetPlayerDataKeys(WIDE("*")); }, 19};
const Request kPlayerUpdate{
    [](Extension& ext) { ext.UpdatePlayerData(WIDE("k"), WIDE("1"), WIDE("add")); }, 22};

const std::string kData = R"({"response":{"success":"true","data":"hello & caf\u00e9",
    "keys":[{"key":"a"},{"key":"b c"},{"key":"d"}]}})";

class DataFields : public testing::TestWithParam<ExpressionRow> {};

// The reader table has both data expressions, so a value that turned up under the wrong one would
// be seen beside the right one.
TEST_P(DataFields, ReadsTheAnswer) {
    CheckRow(kDataReaders, GetParam());
}

// The answers to remove and set give no values even though the body has them. As with friends,
// counting is looser than reading: an object of two keys counts 2 and a single value counts 1, but
// neither yields a key. In KeyNotText the three elements count although the first key is a number
// and so reads as nothing. The "&" in the data comes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, DataFields,
    testing::Values(
        // The same body read after a fetch and after an update: each kind has
        // its own expression for "data".
        ExpressionRow{
            "GameFetchReadsData", kGameFetch, kData, 0, {{"42 data", "hello & caf\xC3\xA9"}}},
        ExpressionRow{"GameUpdateReadsUpdatedData",
                      kGameUpdate,
                      kData,
                      0,
                      {{"45 updated", "hello & caf\xC3\xA9"}}},
        ExpressionRow{
            "PlayerFetchReadsData", kPlayerFetch, kData, 0, {{"42 data", "hello & caf\xC3\xA9"}}},
        ExpressionRow{"PlayerUpdateReadsUpdatedData",
                      kPlayerUpdate,
                      kData,
                      0,
                      {{"45 updated", "hello & caf\xC3\xA9"}}},
        ExpressionRow{"RemoveAnswerHasNoValues", kGameRemove, kData, 0, {}},
        ExpressionRow{"SetAnswerHasNoValues", kGameSet, kData, 0, {}},
        ExpressionRow{
            "GameKeysSecond", kGameKeys, kData, 1, {{"43 count", "3"}, {"44 key", "b c"}}},
        ExpressionRow{
            "PlayerKeysFirst", kPlayerKeys, kData, 0, {{"43 count", "3"}, {"44 key", "a"}}},
        ExpressionRow{"KeysIndexPastTheEnd", kGameKeys, kData, 3, {{"43 count", "3"}}},
        ExpressionRow{"KeysNegativeIndex", kGameKeys, kData, -1, {{"43 count", "3"}}},
        ExpressionRow{"KeysEmpty", kGameKeys, R"({"response":{"keys":[]}})", 0, {}},
        ExpressionRow{"KeysObjectOfTwo",
                      kGameKeys,
                      R"({"response":{"keys":{"a":{"key":"a"},"b":{"key":"b"}}}})",
                      0,
                      {{"43 count", "2"}}},
        ExpressionRow{
            "KeysSingleValue", kGameKeys, R"({"response":{"keys":"a"}})", 0, {{"43 count", "1"}}},
        ExpressionRow{"KeyNotText",
                      kGameKeys,
                      R"({"response":{"keys":[{"key":5},"b",{"name":"c"}]}})",
                      0,
                      {{"43 count", "3"}}},
        ExpressionRow{"DataNotText", kGameFetch, R"({"response":{"data":12}})", 0, {}},
        ExpressionRow{"DataMissing", kGameUpdate, R"({"response":{"success":"false"}})", 0, {}},
        ExpressionRow{"EmptyData", kGameFetch, R"({"response":{"data":""}})", 0, {}}),
    RowName);

}  // namespace
}  // namespace services_test
