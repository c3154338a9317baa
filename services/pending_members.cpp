// Temporary stand-ins so that the tree links while the request families are
// written; each family file replaces its members here.
#include "extension/extension.h"

// Ignores both arguments and starts no request, although action 0 is bound to this member. These
// definitions are not inline, so a family file that defines a member needs its line here removed
// at the same time, or the link fails on a duplicate symbol.
void Extension::Authenticate(const WideChar* username, const WideChar* userToken) {}
void Extension::AuthenticateFromFile() {}
// The two user lookups return void like every other starter here, so a caller gets no result from
// the call itself. Answers are read through the getters.
void Extension::FetchUserByName(const WideChar* username) {}
void Extension::FetchUserById(int userId) {}
// Zero agrees with the indexed user getters below: a loop over indexes from 0 up to the count
// makes no pass and never asks for an entry.
int Extension::GetUserCount() { return 0; }
// The index is not checked or used, so a negative or very large one gives the same EmptyText() as
// index 0. The same holds for every indexed text getter here.
const WideChar* Extension::GetUserDeveloperName(int index) { return EmptyText(); }
const WideChar* Extension::GetUserUsername(int index) { return EmptyText(); }
int Extension::GetUserId(int index) { return 0; }
const WideChar* Extension::GetUserDeveloperDescription(int index) { return EmptyText(); }
// Takes a second number beside the index; neither affects the result.
const WideChar* Extension::GetUserAvatarUrl(int index, int pathNumber) { return EmptyText(); }
const WideChar* Extension::GetUserDeveloperWebsite(int index) { return EmptyText(); }
const WideChar* Extension::GetUserStatus(int index) { return EmptyText(); }
const WideChar* Extension::GetUserType(int index) { return EmptyText(); }
const WideChar* Extension::GetUserLastLoggedIn(int index) { return EmptyText(); }
int Extension::GetUserLastLoggedInTimestamp(int index) { return 0; }
const WideChar* Extension::GetUserSignedUp(int index) { return EmptyText(); }
int Extension::GetUserSignedUpTimestamp(int index) { return 0; }
// Actions 5 to 9 bind the five session members. With empty bodies they leave the object's state as
// it was, so their order does not matter here.
void Extension::OpenSession() {}
void Extension::PingSession() {}
void Extension::PingSessionWithStatus(const WideChar* status) {}
void Extension::CheckSession() {}
void Extension::CloseSession() {}
void Extension::FetchFriends() {}
void Extension::FetchTime() {}
int Extension::GetFriendCount() { return 0; }
int Extension::GetFriendId(int index) { return 0; }
// Month 0 and day 0 occur in no calendar date, but hour, minute and second 0 also read as
// midnight, so the time of day alone does not show that nothing was fetched.
int Extension::GetTimeYear() { return 0; }
int Extension::GetTimeMonth() { return 0; }
int Extension::GetTimeDay() { return 0; }
int Extension::GetTimeHour() { return 0; }
int Extension::GetTimeMinute() { return 0; }
int Extension::GetTimeSecond() { return 0; }
int Extension::GetTimeTimestamp() { return 0; }
const WideChar* Extension::GetTimeZone() { return EmptyText(); }
// The game and player members come in matching sets with the same argument lists; only the request
// descriptions separate the two stores.
void Extension::FetchGameData(const WideChar* key) {}
void Extension::GetGameDataKeys(const WideChar* pattern) {}
void Extension::RemoveGameData(const WideChar* key) {}
void Extension::SetGameData(const WideChar* key, const WideChar* data) {}
void Extension::UpdateGameData(const WideChar* key, const WideChar* value, const WideChar* operation) {}
void Extension::FetchPlayerData(const WideChar* key) {}
void Extension::GetPlayerDataKeys(const WideChar* pattern) {}
void Extension::RemovePlayerData(const WideChar* key) {}
void Extension::SetPlayerData(const WideChar* key, const WideChar* data) {}
void Extension::UpdatePlayerData(const WideChar* key, const WideChar* value, const WideChar* operation) {}
const WideChar* Extension::GetData() { return EmptyText(); }
int Extension::GetDataKeyCount() { return 0; }
const WideChar* Extension::GetDataKey(int index) { return EmptyText(); }
const WideChar* Extension::GetUpdatedData() { return EmptyText(); }
// Actions 30 and 33 both bind this member, and neither sends a request. The arguments are the only
// input, so the body cannot tell which of the two actions ran.
void Extension::WriteUnusedFileActionNote(const WideChar* first, const WideChar* second) {}
// The path is not opened here. The matching description names ReadFileContents as its preparation
// and takes the file from argument 1.
void Extension::SetGameDataFromFile(const WideChar* key, const WideChar* path) {}
void Extension::UpdateGameDataFromFile(const WideChar* key, const WideChar* path, const WideChar* operation) {}
void Extension::SetPlayerDataFromFile(const WideChar* key, const WideChar* path) {}
void Extension::UpdatePlayerDataFromFile(const WideChar* key, const WideChar* path, const WideChar* operation) {}
// The score is text while sort is a number, so the two are separate values and neither is derived
// from the other.
void Extension::AddScore(const WideChar* score, int sort, int tableId, const WideChar* extraData) {}
void Extension::AddGuestScore(const WideChar* score, int sort, int tableId, const WideChar* extraData) {}
void Extension::FetchScores(int tableId, int limit, int betterThan, int worseThan) {}
void Extension::FetchScoresAsPlayer(int tableId, int limit, int betterThan, int worseThan) {}
int Extension::GetScoreCount() { return 0; }
const WideChar* Extension::GetScoreUser(int index) { return EmptyText(); }
int Extension::GetScoreUserId(int index) { return 0; }
const WideChar* Extension::GetScoreGuest(int index) { return EmptyText(); }
const WideChar* Extension::GetScoreText(int index) { return EmptyText(); }
int Extension::GetScoreSort(int index) { return 0; }
const WideChar* Extension::GetScoreExtraData(int index) { return EmptyText(); }
const WideChar* Extension::GetScoreStored(int index) { return EmptyText(); }
int Extension::GetScoreStoredTimestamp(int index) { return 0; }
void Extension::FetchRank(int sort, int tableId) {}
void Extension::FetchScoreTables() {}
// Takes no index, since it stands for one rank and not for a list of entries.
int Extension::GetRank() { return 0; }
int Extension::GetTableCount() { return 0; }
const WideChar* Extension::GetTableName(int index) { return EmptyText(); }
int Extension::GetTableId(int index) { return 0; }
const WideChar* Extension::GetTableDescription(int index) { return EmptyText(); }
int Extension::GetTablePrimary(int index) { return 0; }
// The three trophy fetches share the one set of indexed trophy getters below.
void Extension::FetchTrophy(int trophyId) {}
void Extension::FetchAllTrophies() {}
void Extension::FetchAchievedTrophies() {}
void Extension::AchieveTrophy(int trophyId) {}
void Extension::RevokeTrophy(int trophyId) {}
int Extension::GetTrophyCount() { return 0; }
const WideChar* Extension::GetTrophyTitle(int index) { return EmptyText(); }
int Extension::GetTrophyId(int index) { return 0; }
const WideChar* Extension::GetTrophyDescription(int index) { return EmptyText(); }
const WideChar* Extension::GetTrophyDifficulty(int index) { return EmptyText(); }
const WideChar* Extension::GetTrophyImageUrl(int index) { return EmptyText(); }
const WideChar* Extension::GetTrophyAchieved(int index) { return EmptyText(); }
