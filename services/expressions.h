// Every expression of the object, one description each (see
// extension/expression_description.h): its number, its member, what it reads
// and by which rule. Registration, the reference and the tests read these; the
// members of the request families' expressions read their answers through
// them (services/answer_fields.h).
#pragma once

#include "extension/expression_description.h"
#include "extension/extension.h"

namespace expressions {

using Edif::Bind;

// --- Any answer, and the texts the object keeps ------------------------------------------
inline constexpr ExpressionDescription kResponseJson{
    .number = 0,
    .reads = Reads::AnyAnswer,
    .conversion = Conversion::IndentedJson,
    .member = Bind<&Extension::GetResponseJson>(),
};
// Neither list nor key is set, because the result describes the answer as a whole and not one
// field in its JSON. Designated initialisers must follow the declaration order of the struct's
// members, so a new description has to name its fields in the order used here.
inline constexpr ExpressionDescription kRequestTypeName{
    .number = 1,
    .reads = Reads::AnyAnswer,
    .conversion = Conversion::KindName,
    .member = Bind<&Extension::GetRequestTypeName>(),
};
// A key without a list makes fields::Value look the name up directly under the response and leave
// the index unused. By the text rule a JSON string is needed: "success":"true" reads as true,
// while a bare boolean reads as the empty text.
inline constexpr ExpressionDescription kSuccess{
    .number = 2,
    .reads = Reads::AnyAnswer,
    .key = "success",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetSuccess>(),
};
// Reads::AnyAnswer skips the test of the answer's kind. With a kind set here, the session actions,
// which rely on the general expressions, could no longer report their message.
inline constexpr ExpressionDescription kMessage{
    .number = 3,
    .reads = Reads::AnyAnswer,
    .key = "message",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetMessage>(),
};
// Stored texts belong to the object and need no answer, hence no kind, key or conversion.
// fields::Value takes the any-answer branch for every value of reads other than Answer, so a
// Stored description must be read by its own member and not be passed to the fields functions.
inline constexpr ExpressionDescription kUsername{
    .number = 4,
    .reads = Reads::Stored,
    .member = Bind<&Extension::GetUsername>(),
};
// Both authentications hand the token to StoreIdentity URL-encoded, not as the game or the file
// wrote it.
inline constexpr ExpressionDescription kUserToken{
    .number = 5,
    .reads = Reads::Stored,
    .member = Bind<&Extension::GetUserToken>(),
};
inline constexpr ExpressionDescription kGuestName{
    .number = 6,
    .reads = Reads::Stored,
    .member = Bind<&Extension::GetGuestName>(),
};
// Numbers 56 and 57 follow the time zone's 55, although these two are defined here beside the
// other stored texts. Definitions are grouped by topic and kAll puts them in number order, so a
// new description also needs an entry there, at the place its number gives.
inline constexpr ExpressionDescription kGameId{
    .number = 56,
    .reads = Reads::Stored,
    .member = Bind<&Extension::GetGameId>(),
};
inline constexpr ExpressionDescription kPrivateKey{
    .number = 57,
    .reads = Reads::Stored,
    .member = Bind<&Extension::GetPrivateKey>(),
};

// --- Users: answers to actions 3 and 4 ---------------------------------------------------
inline constexpr ExpressionDescription kUserCount{
    .number = 7,
    .kind = RequestType::FetchUsers,
    .list = "users",
    .conversion = Conversion::Count,
    .member = Bind<&Extension::GetUserCount>(),
};
// List and key together read one member of one element. For {"users":[{"developer_name":"Nova"}]}
// index 0 gives Nova and index 1 the empty text.
inline constexpr ExpressionDescription kUserDeveloperName{
    .number = 8,
    .kind = RequestType::FetchUsers,
    .list = "users",
    .key = "developer_name",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetUserDeveloperName>(),
};
// A field separate from developer_name; when one of the two is missing, the other does not stand
// in for it.
inline constexpr ExpressionDescription kUserUsername{
    .number = 9,
    .kind = RequestType::FetchUsers,
    .list = "users",
    .key = "username",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetUserUsername>(),
};
// The conversion has to match how the answer writes a field, not what the field means. The id is a
// number written as a JSON string, and Conversion::Integer would treat that as a wrong type and
// give 0.
inline constexpr ExpressionDescription kUserId{
    .number = 10,
    .kind = RequestType::FetchUsers,
    .list = "users",
    .key = "id",
    .conversion = Conversion::IntegerFromText,
    .member = Bind<&Extension::GetUserId>(),
};
inline constexpr ExpressionDescription kUserDeveloperDescription{
    .number = 11,
    .kind = RequestType::FetchUsers,
    .list = "users",
    .key = "developer_description",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetUserDeveloperDescription>(),
};
// Neither fields::Text nor fields::Integer applies this conversion: Text would return the
// service's own address unchanged, and Integer gives 0. The member fetches the raw string with
// fields::Value and rebuilds it, which is why it takes a path number besides the index.
inline constexpr ExpressionDescription kUserAvatarUrl{
    .number = 12,
    .kind = RequestType::FetchUsers,
    .list = "users",
    .key = "avatar_url",
    .conversion = Conversion::AvatarAddress,
    .member = Bind<&Extension::GetUserAvatarUrl>(),
};
inline constexpr ExpressionDescription kUserDeveloperWebsite{
    .number = 13,
    .kind = RequestType::FetchUsers,
    .list = "users",
    .key = "developer_website",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetUserDeveloperWebsite>(),
};
// The service's word is passed on as it stands, so a game that tests it has to compare with the
// exact text.
inline constexpr ExpressionDescription kUserStatus{
    .number = 14,
    .kind = RequestType::FetchUsers,
    .list = "users",
    .key = "status",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetUserStatus>(),
};
inline constexpr ExpressionDescription kUserType{
    .number = 15,
    .kind = RequestType::FetchUsers,
    .list = "users",
    .key = "type",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetUserType>(),
};
// Meant for showing, since its wording is whatever the service sends. To order users by time or
// measure a span, use the number of expression 17.
inline constexpr ExpressionDescription kUserLastLoggedIn{
    .number = 16,
    .kind = RequestType::FetchUsers,
    .list = "users",
    .key = "last_logged_in",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetUserLastLoggedIn>(),
};
// A JSON number, unlike the id, so no conversion from text. The result is a std::int32_t and can
// carry at most 2147483647.
inline constexpr ExpressionDescription kUserLastLoggedInTimestamp{
    .number = 17,
    .kind = RequestType::FetchUsers,
    .list = "users",
    .key = "last_logged_in_timestamp",
    .conversion = Conversion::Integer,
    .member = Bind<&Extension::GetUserLastLoggedInTimestamp>(),
};
// Paired with expression 19 in the same way as 16 with 17: a text and a number for the same event.
inline constexpr ExpressionDescription kUserSignedUp{
    .number = 18,
    .kind = RequestType::FetchUsers,
    .list = "users",
    .key = "signed_up",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetUserSignedUp>(),
};
inline constexpr ExpressionDescription kUserSignedUpTimestamp{
    .number = 19,
    .kind = RequestType::FetchUsers,
    .list = "users",
    .key = "signed_up_timestamp",
    .conversion = Conversion::Integer,
    .member = Bind<&Extension::GetUserSignedUpTimestamp>(),
};

// --- Scores ------------------------------------------------------------------------------
inline constexpr ExpressionDescription kScoreCount{
    .number = 21,
    .kind = RequestType::FetchScores,
    .list = "scores",
    .conversion = Conversion::Count,
    .member = Bind<&Extension::GetScoreCount>(),
};
// User and guest are separate fields of a score. Each gives the empty text when it is missing, and
// neither falls back to the other, so a game that wants one name to show has to try both.
inline constexpr ExpressionDescription kScoreUser{
    .number = 22,
    .kind = RequestType::FetchScores,
    .list = "scores",
    .key = "user",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetScoreUser>(),
};
// Describes the same score as expression 22 at the same index. A result of 0 says that the entry
// has no readable id.
inline constexpr ExpressionDescription kScoreUserId{
    .number = 23,
    .kind = RequestType::FetchScores,
    .list = "scores",
    .key = "user_id",
    .conversion = Conversion::IntegerFromText,
    .member = Bind<&Extension::GetScoreUserId>(),
};
inline constexpr ExpressionDescription kScoreGuest{
    .number = 24,
    .kind = RequestType::FetchScores,
    .list = "scores",
    .key = "guest",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetScoreGuest>(),
};
// Kept as text because a score may contain words. An entry with "score":"500 coins" and
// "sort":"500" gives the words here and the number 500 from expression 26.
inline constexpr ExpressionDescription kScoreText{
    .number = 25,
    .kind = RequestType::FetchScores,
    .list = "scores",
    .key = "score",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetScoreText>(),
};
// The value to compare scores by. As texts, "90" comes after "500"; as the integers this gives, 90
// comes before 500.
inline constexpr ExpressionDescription kScoreSort{
    .number = 26,
    .kind = RequestType::FetchScores,
    .list = "scores",
    .key = "sort",
    .conversion = Conversion::IntegerFromText,
    .member = Bind<&Extension::GetScoreSort>(),
};
// Handed over as one string without being interpreted, even when its content is itself structured,
// such as JSON.
inline constexpr ExpressionDescription kScoreExtraData{
    .number = 27,
    .kind = RequestType::FetchScores,
    .list = "scores",
    .key = "extra_data",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetScoreExtraData>(),
};
inline constexpr ExpressionDescription kScoreStored{
    .number = 28,
    .kind = RequestType::FetchScores,
    .list = "scores",
    .key = "stored",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetScoreStored>(),
};
// Read as a number, while "stored" above is the text for the same event; the two are looked up
// independently, so one can be missing without the other.
inline constexpr ExpressionDescription kScoreStoredTimestamp{
    .number = 29,
    .kind = RequestType::FetchScores,
    .list = "scores",
    .key = "stored_timestamp",
    .conversion = Conversion::Integer,
    .member = Bind<&Extension::GetScoreStoredTimestamp>(),
};

// --- Score tables and ranks --------------------------------------------------------------
inline constexpr ExpressionDescription kRank{
    .number = 20,
    .kind = RequestType::GetRank,
    .key = "rank",
    .conversion = Conversion::Integer,
    .member = Bind<&Extension::GetRank>(),
};
// Tables have a kind of their own. While a FetchScores answer is current the kind test fails,
// Count receives null and the result is 0, even though that answer came from a table.
inline constexpr ExpressionDescription kTableCount{
    .number = 30,
    .kind = RequestType::ScoreTables,
    .list = "tables",
    .conversion = Conversion::Count,
    .member = Bind<&Extension::GetTableCount>(),
};
inline constexpr ExpressionDescription kTableName{
    .number = 31,
    .kind = RequestType::ScoreTables,
    .list = "tables",
    .key = "name",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetTableName>(),
};
// The index is a position in this answer, the id the table's own number: with the ids "71" and
// "80", index 1 gives 80.
inline constexpr ExpressionDescription kTableId{
    .number = 32,
    .kind = RequestType::ScoreTables,
    .list = "tables",
    .key = "id",
    .conversion = Conversion::IntegerFromText,
    .member = Bind<&Extension::GetTableId>(),
};
inline constexpr ExpressionDescription kTableDescription{
    .number = 33,
    .kind = RequestType::ScoreTables,
    .list = "tables",
    .key = "description",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetTableDescription>(),
};
// Has a conversion of its own because the answer marks the table with a text and the game gets 1
// or 0. An ordinary table, a missing field and an index past the end all give 0, so check the
// index against the count first.
inline constexpr ExpressionDescription kTablePrimary{
    .number = 34,
    .kind = RequestType::ScoreTables,
    .list = "tables",
    .key = "primary",
    .conversion = Conversion::PrimaryFlag,
    .member = Bind<&Extension::GetTablePrimary>(),
};

// --- Trophies: the answers to the three listings -----------------------------------------
inline constexpr ExpressionDescription kTrophyCount{
    .number = 35,
    .kind = RequestType::FetchTrophies,
    .list = "trophies",
    .conversion = Conversion::Count,
    .member = Bind<&Extension::GetTrophyCount>(),
};
// The three listings share one kind, so this reads whichever of them is the current answer. The
// same trophy can sit at a different index in each.
inline constexpr ExpressionDescription kTrophyTitle{
    .number = 36,
    .kind = RequestType::FetchTrophies,
    .list = "trophies",
    .key = "title",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetTrophyTitle>(),
};
// To remember a trophy from one listing to the next, keep this id and not the index.
inline constexpr ExpressionDescription kTrophyId{
    .number = 37,
    .kind = RequestType::FetchTrophies,
    .list = "trophies",
    .key = "id",
    .conversion = Conversion::IntegerFromText,
    .member = Bind<&Extension::GetTrophyId>(),
};
inline constexpr ExpressionDescription kTrophyDescription{
    .number = 38,
    .kind = RequestType::FetchTrophies,
    .list = "trophies",
    .key = "description",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetTrophyDescription>(),
};
inline constexpr ExpressionDescription kTrophyDifficulty{
    .number = 39,
    .kind = RequestType::FetchTrophies,
    .list = "trophies",
    .key = "difficulty",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetTrophyDifficulty>(),
};
// The service's address is returned unchanged, without the rebuilding that the avatar address of
// expression 12 goes through.
inline constexpr ExpressionDescription kTrophyImageUrl{
    .number = 40,
    .kind = RequestType::FetchTrophies,
    .list = "trophies",
    .key = "image_url",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetTrophyImageUrl>(),
};
// Uses the text rule and not a flag conversion, so the game gets the service's string and not 1 or
// 0. The empty text means that the field could not be read, which is not the same as a trophy not
// achieved.
inline constexpr ExpressionDescription kTrophyAchieved{
    .number = 41,
    .kind = RequestType::FetchTrophies,
    .list = "trophies",
    .key = "achieved",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetTrophyAchieved>(),
};

// --- Data store --------------------------------------------------------------------------
inline constexpr ExpressionDescription kData{
    .number = 42,
    .kind = RequestType::FetchData,
    .key = "data",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetData>(),
};
// Has a kind apart from that of expression 42, so listing keys does not make any data readable;
// each key's data takes a fetch of its own.
inline constexpr ExpressionDescription kDataKeyCount{
    .number = 43,
    .kind = RequestType::GetDataKeys,
    .list = "keys",
    .conversion = Conversion::Count,
    .member = Bind<&Extension::GetDataKeyCount>(),
};
// Each element has to be an object with a "key" member. For
// {"keys":[{"key":"save1"},{"key":"save2"}]} index 1 gives save2.
inline constexpr ExpressionDescription kDataKey{
    .number = 44,
    .kind = RequestType::GetDataKeys,
    .list = "keys",
    .key = "key",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetDataKey>(),
};
// Reads the same "data" member as expression 42 and differs in the kind alone. After an update
// this one has the new value and 42 gives the empty text; after a fetch it is the other way round.
inline constexpr ExpressionDescription kUpdatedData{
    .number = 45,
    .kind = RequestType::UpdateData,
    .key = "data",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetUpdatedData>(),
};

// --- Friends and server time -------------------------------------------------------------
inline constexpr ExpressionDescription kFriendCount{
    .number = 46,
    .kind = RequestType::Friends,
    .list = "friends",
    .conversion = Conversion::Count,
    .member = Bind<&Extension::GetFriendCount>(),
};
// The id is the one field read from a friend's entry. To show a name, the game passes it to
// FetchUserById and reads the user fields of that answer.
inline constexpr ExpressionDescription kFriendId{
    .number = 47,
    .kind = RequestType::Friends,
    .list = "friends",
    .key = "friend_id",
    .conversion = Conversion::IntegerFromText,
    .member = Bind<&Extension::GetFriendId>(),
};
// The time fields lie directly under the response, so there is no list and the member takes no
// index.
inline constexpr ExpressionDescription kTimeYear{
    .number = 48,
    .kind = RequestType::Time,
    .key = "year",
    .conversion = Conversion::IntegerFromText,
    .member = Bind<&Extension::GetTimeYear>(),
};
inline constexpr ExpressionDescription kTimeMonth{
    .number = 49,
    .kind = RequestType::Time,
    .key = "month",
    .conversion = Conversion::IntegerFromText,
    .member = Bind<&Extension::GetTimeMonth>(),
};
inline constexpr ExpressionDescription kTimeDay{
    .number = 50,
    .kind = RequestType::Time,
    .key = "day",
    .conversion = Conversion::IntegerFromText,
    .member = Bind<&Extension::GetTimeDay>(),
};
inline constexpr ExpressionDescription kTimeHour{
    .number = 51,
    .kind = RequestType::Time,
    .key = "hour",
    .conversion = Conversion::IntegerFromText,
    .member = Bind<&Extension::GetTimeHour>(),
};
inline constexpr ExpressionDescription kTimeMinute{
    .number = 52,
    .kind = RequestType::Time,
    .key = "minute",
    .conversion = Conversion::IntegerFromText,
    .member = Bind<&Extension::GetTimeMinute>(),
};
inline constexpr ExpressionDescription kTimeSecond{
    .number = 53,
    .kind = RequestType::Time,
    .key = "second",
    .conversion = Conversion::IntegerFromText,
    .member = Bind<&Extension::GetTimeSecond>(),
};
// The exception among the numbers of this answer: it is written as a JSON number, so the
// conversion from text used for the year to the second would not fit.
inline constexpr ExpressionDescription kTimeTimestamp{
    .number = 54,
    .kind = RequestType::Time,
    .key = "timestamp",
    .conversion = Conversion::Integer,
    .member = Bind<&Extension::GetTimeTimestamp>(),
};
// The one time field that stays text; fields::Integer has no rule for it and would give 0.
inline constexpr ExpressionDescription kTimeZone{
    .number = 55,
    .kind = RequestType::Time,
    .key = "timezone",
    .conversion = Conversion::Text,
    .member = Bind<&Extension::GetTimeZone>(),
};

// Every expression, by number.
inline constexpr const ExpressionDescription* kAll[] = {
    &kResponseJson,
    &kRequestTypeName,
    &kSuccess,
    &kMessage,
    &kUsername,
    &kUserToken,
    &kGuestName,
    &kUserCount,
    &kUserDeveloperName,
    &kUserUsername,
    &kUserId,
    &kUserDeveloperDescription,
    &kUserAvatarUrl,
    &kUserDeveloperWebsite,
    &kUserStatus,
    &kUserType,
    &kUserLastLoggedIn,
    &kUserLastLoggedInTimestamp,
    &kUserSignedUp,
    &kUserSignedUpTimestamp,
    &kRank,
    &kScoreCount,
    &kScoreUser,
    &kScoreUserId,
    &kScoreGuest,
    &kScoreText,
    &kScoreSort,
    &kScoreExtraData,
    &kScoreStored,
    &kScoreStoredTimestamp,
    &kTableCount,
    &kTableName,
    &kTableId,
    &kTableDescription,
    &kTablePrimary,
    &kTrophyCount,
    &kTrophyTitle,
    &kTrophyId,
    &kTrophyDescription,
    &kTrophyDifficulty,
    &kTrophyImageUrl,
    &kTrophyAchieved,
    &kData,
    &kDataKeyCount,
    &kDataKey,
    &kUpdatedData,
    &kFriendCount,
    &kFriendId,
    &kTimeYear,
    &kTimeMonth,
    &kTimeDay,
    &kTimeHour,
    &kTimeMinute,
    &kTimeSecond,
    &kTimeTimestamp,
    &kTimeZone,
    &kGameId,
    &kPrivateKey,
};

}  // namespace expressions
